#pragma once

#include "platform/debug/debug.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace icinga2_client::types {

// An IPv6 address: sixteen bytes in network order.
struct Ipv6Address {
  std::array<std::uint8_t, 16> octets{};

  // The text forms of RFC 4291 section 2.2: eight groups of one to four hex digits, "::" once
  // for a run of zero groups, the last 32 bits optionally dotted IPv4. No zone suffix, brackets,
  // prefix length or blanks. Absent for any other text.
  static std::optional<Ipv6Address> parse(std::string_view text);
  // The RFC 5952 form: lower case, the longest run of zero groups as "::" ("2001:db8::1").
  std::string text() const;
  // `2001:db8::1`.
  void write_debug(platform::debug::Writer& w) const;

  friend bool operator==(const Ipv6Address&, const Ipv6Address&) = default;
};

} // namespace icinga2_client::types
