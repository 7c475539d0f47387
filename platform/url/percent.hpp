#pragma once

#include <string>
#include <string_view>

// Percent-encode sets of the URL parser; internal to platform_url.
namespace platform::url::percent {

enum class Set {
  C0Control,    // controls, DEL and non-ASCII
  Fragment,     // C0Control and blank " < > `
  Query,        // C0Control and blank " # < >
  SpecialQuery, // Query and '
  Path,         // Query and ? ^ ` { }
  Userinfo,     // Path and / : ; = @ [ \ ] |
  PathSegment,  // Path and / \ %
};

// True when byte `c` must be written as %XX in the given set.
bool in_set(unsigned char c, Set set);
// Appends `c` to `out`, as %XX when it is in `set`.
void append_encoded(std::string& out, unsigned char c, Set set);
// Appends every byte of `text`, encoded by `set`.
void append_encoded(std::string& out, std::string_view text, Set set);
// Decodes every %XX with two hex digits; other "%" stay as they are.
std::string decode(std::string_view text);

} // namespace platform::url::percent
