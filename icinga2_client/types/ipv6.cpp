/*
 * Converts between IPv6 text and sixteen network-order bytes through the system's `inet_pton` and
 * `inet_ntop`.
 */
#include "icinga2_client/types/ipv6.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace icinga2_client::types {

std::optional<Ipv6Address> Ipv6Address::parse(std::string_view text) {
  // inet_pton reads a C string: a NUL inside the text would cut it short.
  if (text.empty() || text.size() > INET6_ADDRSTRLEN || text.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  // A `string_view` need not end in NUL, which `inet_pton` requires.
  const std::string copy(text);
  in6_addr addr{};
  if (inet_pton(AF_INET6, copy.c_str(), &addr) != 1) {
    return std::nullopt;
  }
  Ipv6Address out;
  // `in6_addr` already holds network order, so no bytes are swapped.
  std::memcpy(out.octets.data(), &addr, out.octets.size());
  return out;
}

std::string Ipv6Address::text() const {
  in6_addr addr{};
  std::memcpy(&addr, octets.data(), octets.size());
  // INET6_ADDRSTRLEN counts the closing NUL, so the longest form fits.
  char buffer[INET6_ADDRSTRLEN] = {};
  inet_ntop(AF_INET6, &addr, buffer, sizeof buffer);
  return buffer;
}

void Ipv6Address::write_debug(platform::debug::Writer& w) const {
  w.raw(text());
}

} // namespace icinga2_client::types
