/*
 * Decides whether an issue belongs in a list answer, by decoding the raw query and testing the
 * issue's fields against the filter values. query_of has to run first, because the match functions
 * expect decoded text. Lists inside a value are cut at "|" after decoding, so an encoded bar
 * separates values too. Nothing is kept between calls, and malformed input ends as literal text or
 * as no number, not as an error.
 */
#include "tests/support/fake_redmine/query.hpp"

#include <algorithm>
#include <charconv>

namespace ferry_test::redmine_query {
namespace {

int hex(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Returns at least one part, so callers may read front(): "" gives one empty part, and "a|" gives
// "a" and "".
std::vector<std::string> split_bar(std::string_view text) {
  std::vector<std::string> parts;
  while (true) {
    const auto bar = text.find('|');
    parts.emplace_back(text.substr(0, bar));
    if (bar == std::string_view::npos) {
      return parts;
    }
    text.remove_prefix(bar + 1);
  }
}

bool contains_ignoring_ascii_case(std::string_view text, std::string_view part) {
  // Bytes outside A to Z stay as they are, so the UTF-8 letters "Ä" and "ä" count as different.
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return std::search(text.begin(), text.end(), part.begin(), part.end(), [&](char a, char b) {
           return lower(a) == lower(b);
         }) != text.end();
}

} // namespace

std::optional<std::uint64_t> number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so the end check rejects "12x".
  // Signs and values beyond 64 bits are rejected as well.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::string form_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      // One pass over the text: "%2C" becomes 2 * 16 + 12 = 44, a comma, and "%2B" becomes a plus
      // that is not turned into a space again. A broken escape such as "%zz" or a final "%" is
      // kept literally.
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
               hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::map<std::string, std::string> query_of(const RecordedRequest& request) {
  std::map<std::string, std::string> params;
  std::string_view rest = request.query().value_or("");
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    // The pair is cut at the raw "&" and "=" before decoding, so "%26" or "%3D" inside a value
    // cannot split it.
    const auto pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    const auto eq = pair.find('=');
    // emplace leaves an existing key alone, which is what makes the first of several equal
    // parameters win.
    params.emplace(form_decode(pair.substr(0, eq)),
                   eq == std::string_view::npos ? "" : form_decode(pair.substr(eq + 1)));
  }
  return params;
}

bool subject_matches(std::string_view filter, const std::string& subject) {
  struct Operator {
    std::string_view prefix;
    bool (*test)(const std::string&, const std::vector<std::string>&);
  };
  // Order matters: "!~" has to be tried before "!", which is also a prefix of it.
  static const Operator k_operators[] = {
      {"!~",
       [](const std::string& s, const std::vector<std::string>& v) {
         return !contains_ignoring_ascii_case(s, v.front());
       }},
      {"~",
       [](const std::string& s, const std::vector<std::string>& v) {
         return contains_ignoring_ascii_case(s, v.front());
       }},
      {"^",
       [](const std::string& s, const std::vector<std::string>& v) {
         return s.rfind(v.front(), 0) == 0;
       }},
      {"$",
       [](const std::string& s, const std::vector<std::string>& v) {
         return s.size() >= v.front().size() &&
                s.compare(s.size() - v.front().size(), v.front().size(), v.front()) == 0;
       }},
      {"!",
       [](const std::string& s, const std::vector<std::string>& v) {
         return std::find(v.begin(), v.end(), s) == v.end();
       }},
  };
  if (filter == "*") {
    return !subject.empty();
  }
  // Has to precede the table, where "!" would read this as "not equal to *".
  if (filter == "!*") {
    return subject.empty();
  }
  for (const Operator& op : k_operators) {
    // An operator needs a value after it, so a lone "~" falls through to the exact match below.
    if (filter.size() > op.prefix.size() && filter.substr(0, op.prefix.size()) == op.prefix) {
      return op.test(subject, split_bar(filter.substr(op.prefix.size())));
    }
  }
  const auto values = split_bar(filter);
  return std::find(values.begin(), values.end(), subject) != values.end();
}

bool status_matches(const std::optional<std::string>& filter, std::uint64_t status_id,
                    bool closed) {
  if (!filter || *filter == "open") {
    return !closed;
  }
  if (*filter == "closed") {
    return closed;
  }
  if (*filter == "*") {
    return true;
  }
  // With "!5", status 3 is not listed, and false != true makes it match. With "1|2|3", status 5 is
  // not listed and does not match. Parts that are no number list nothing.
  const bool negated = !filter->empty() && filter->front() == '!';
  bool listed = false;
  for (const auto& id : split_bar(std::string_view(*filter).substr(negated ? 1 : 0))) {
    listed = listed || number(id) == status_id;
  }
  return listed != negated;
}

bool ids_match(const std::string& filter, std::uint64_t id, std::uint64_t me) {
  return std::ranges::any_of(split_bar(filter), [&](const std::string& part) {
    return part == "me" ? id == me : number(part) == id;
  });
}

} // namespace ferry_test::redmine_query
