#include "zot_client/client.hpp"
#include "zot_client/error.hpp"
#include "zot_client/search/search.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The parsers of outside input: challenge parameters, whole WWW-Authenticate values,
// repository names, and the reply envelope of both operations.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)zot_client::client::parse_auth_params(text);
  try {
    (void)zot_client::client::bearer_challenge({{"WWW-Authenticate", std::string(text)}});
  } catch (const zot_client::error::Error&) {
  }
  try {
    zot_client::client::validate_repository_name(text);
  } catch (const zot_client::error::Error&) {
  }
  using namespace zot_client::search;
  try {
    (void)platform::debug::to_string(
        platform::json::read_text<Envelope<generated::image_list::ResponseData>>(text));
  } catch (const platform::json::Error&) {
  }
  try {
    (void)platform::debug::to_string(
        platform::json::read_text<Envelope<generated::cve_list_for_image::ResponseData>>(text));
  } catch (const platform::json::Error&) {
  }
  return 0;
}
