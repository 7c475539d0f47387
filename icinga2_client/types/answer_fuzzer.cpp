#include "icinga2_client/json_readers.hpp"
#include "icinga2_client/types/query.hpp"
#include "platform/json/json.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Reads the text as one answer; an answer that reads must also give its debug form, and a
// failure its path text (what the exchange logs).
template <class T> void read_answer(std::string_view text) {
  try {
    auto answer = platform::json::read_text<T>(text, icinga2_client::json_readers::k_read_options);
    (void)platform::debug::to_pretty_string(answer);
  } catch (const platform::json::Error& e) {
    (void)e.path_text();
  }
}

} // namespace

// The hosts and the services answer readers on the same input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  read_answer<icinga2_client::types::query::HostsAnswer>(text);
  read_answer<icinga2_client::types::query::ServicesAnswer>(text);
  return 0;
}
