/*
 * Builds the error text for a state code outside its table, and writes a host-or-service state as
 * debug text or as a JSON name, depending on which alternative the variant holds.
 */
#include "icinga2_client/types/enums.hpp"

#include <fmt/format.h>

#include <cstddef>

namespace icinga2_client::types::enums {

// `codes` must point to at least `count` entries; the message lists them in the order given.
std::string unknown_code_message(std::uint8_t found, const std::uint8_t* codes, std::size_t count) {
  std::string out = fmt::format("invalid value: {}, expected ", found);
  if (count == 2) {
    return out + fmt::format("{} or {}", codes[0], codes[1]);
  }
  out += "one of: ";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) {
      out += ", ";
    }
    out += std::to_string(codes[i]);
  }
  return out;
}

void IcingaHostOrServiceState::write_debug(platform::debug::Writer& w) const {
  if (const auto* host = std::get_if<IcingaHostState>(&state)) {
    w.tuple("Host").field(*host).finish();
  } else {
    w.tuple("Service").field(std::get<IcingaServiceState>(state)).finish();
  }
}

} // namespace icinga2_client::types::enums

void platform::json::Codec<icinga2_client::types::enums::IcingaHostOrServiceState>::write(
    Writer& w, const Value& value) {
  using namespace icinga2_client::types::enums;
  if (const auto* host = std::get_if<IcingaHostState>(&value.state)) {
    w.string(text(*host));
  } else {
    const auto service = std::get<IcingaServiceState>(value.state);
    // Ok is the one service state whose JSON name, "OK", differs from its table text, "Ok".
    w.string(service == IcingaServiceState::Ok ? "OK" : text(service));
  }
}
