#pragma once

#include "platform/url/url.hpp"

#include <string>
#include <string_view>

// The URL parser's state machine; internal to platform_url.
namespace platform::url {

class Parser {
public:
  // Parses `input` (already preprocessed) against `base`, which may be null.
  static Url parse(std::string_view input, const Url* base);
  // Replaces the hierarchical path of `url` as the path setter does.
  static void replace_path(Url& url, std::string_view input);
  // Replaces the host of `url`; throws as the host setter does.
  static void replace_host(Url& url, std::string_view input);

private:
  struct Machine;
};

// Input clean-up before parsing: with `trim`, leading and trailing C0 controls and blanks are
// cut; every tab, LF and CR is removed; invalid UTF-8 becomes U+FFFD. Throws `Overflow` past
// 4 GiB.
std::string preprocess(std::string_view text, bool trim);

// The default port of a special scheme (none for file and for other schemes).
std::optional<std::uint16_t> default_port(std::string_view scheme);
bool is_special_scheme(std::string_view scheme);

} // namespace platform::url
