#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The Link header of paged answers: `<https://api.example/x?page=2>; rel="next", <…>; rel="last"`.
namespace github_client {

struct Link {
  // The URI reference between "<" and ">", unchanged (not resolved, not checked).
  std::string target;
  // Parameters in order; names lower-cased, quoted values unquoted; a parameter without "="
  // has an empty value.
  std::vector<std::pair<std::string, std::string>> params;

  // True when the first "rel" parameter lists `relation` among its blank-separated relation
  // types (compared without regard to ASCII case).
  bool has_relation(std::string_view relation) const;
};

// Reads one Link header value: comma-separated links (empty elements allowed), each a target
// in angle brackets followed by `; name[=token or quoted-string]` parameters. Absent when the
// value does not follow that grammar.
std::optional<std::vector<Link>> parse_link_header(std::string_view value);

} // namespace github_client
