#pragma once

#include "platform/url/url.hpp"

#include <string>
#include <string_view>

// The host parser and serializers; internal to platform_url.
namespace platform::url::host {

struct Host {
  HostKind kind = HostKind::None;
  std::string text; // serialized: lower-case ASCII domain, dotted IPv4, bracketed IPv6
};

// Parses the host part of an authority: a domain (through UTS #46) or an IP address for
// special URLs, an opaque host otherwise. Throws `ParseError`.
Host parse(std::string_view input, bool special);

} // namespace platform::url::host
