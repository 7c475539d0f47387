/*
 * Cuts a version text into numeric components, pre-release identifiers and build identifiers,
 * orders two such results and joins one back into text. Both public parsers run the same grammar;
 * they differ in the strict flag and in the tag parser dropping a leading "v". Parts stay as text
 * from parsing to display, so "0010.02" keeps its zeros and a component may exceed 64 bits. The
 * ordering therefore strips zeros itself and works on digit strings instead of converting them.
 */
#include "platform/version/version.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace platform::version {

namespace {

bool is_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool has_leading_zero(std::string_view digits) {
  return digits.size() > 1 && digits.front() == '0';
}

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Splits at "." into non-empty parts; `accept` judges each part.
template <class Accept>
std::optional<std::vector<std::string>> split_dots(std::string_view text, Accept accept) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    // With no further dot the count is npos, which makes substr take the rest of the text.
    const std::string_view part =
        text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (part.empty() || !accept(part)) {
      return std::nullopt;
    }
    out.emplace_back(part);
    if (dot == std::string_view::npos) {
      return out;
    }
    // After a trailing dot, start equals the text size; substr still accepts that and gives an
    // empty part, so "1." is refused on the next round.
    start = dot + 1;
  }
}

// True for an empty part as well; split_dots has refused those before it asks.
bool is_identifier(std::string_view part) {
  return std::all_of(part.begin(), part.end(), is_identifier_char);
}

struct Rules {
  bool strict = false;
};

// The shared grammar: core, then "-pre", then "+build" (the first "+" ends the pre-release,
// the first "-" before it starts it, so a pre-release may itself hold hyphens).
std::optional<Version> parse_with(std::string_view text, Rules rules) {
  Version v;
  // The build goes first because it may hold hyphens: "1.0+a-b" has the build "a-b" and no
  // pre-release.
  if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
    auto build = split_dots(text.substr(plus + 1), is_identifier);
    if (!build) {
      return std::nullopt;
    }
    v.build = std::move(*build);
    text = text.substr(0, plus);
  }
  if (const std::size_t minus = text.find('-'); minus != std::string_view::npos) {
    auto pre = split_dots(text.substr(minus + 1), [&](std::string_view part) {
      // Strict mode refuses "01" but takes "0", and also "01a", which is not a number.
      return is_identifier(part) && !(rules.strict && is_digits(part) && has_leading_zero(part));
    });
    if (!pre) {
      return std::nullopt;
    }
    v.pre = std::move(*pre);
    text = text.substr(0, minus);
  }
  auto components = split_dots(text, [&](std::string_view part) {
    if (!is_digits(part)) {
      return false;
    }
    if (!rules.strict) {
      return true;
    }
    // The conversion serves only as a range check: 18446744073709551616 makes from_chars report an
    // error. The text itself is what gets stored.
    std::uint64_t value = 0;
    const auto res = std::from_chars(part.data(), part.data() + part.size(), value);
    return !has_leading_zero(part) && res.ec == std::errc() && res.ptr == part.data() + part.size();
  });
  if (!components || (rules.strict && components->size() != 3)) {
    return std::nullopt;
  }
  v.components = std::move(*components);
  return v;
}

// A run of zeros becomes empty, so "0" and "000" compare equal and below any other number.
std::string_view without_leading_zeros(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
}

// Digit runs of any length as numbers: the longer significant part is the larger one.
std::strong_ordering compare_numbers(std::string_view a, std::string_view b) {
  a = without_leading_zeros(a);
  b = without_leading_zeros(b);
  if (a.size() != b.size()) {
    return a.size() <=> b.size();
  }
  // At equal length the byte order of digits is their numeric order.
  return a <=> b;
}

std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
  const bool a_num = is_digits(a);
  const bool b_num = is_digits(b);
  if (a_num && b_num) {
    return compare_numbers(a, b);
  }
  if (a_num != b_num) {
    // Numeric identifiers order before alphanumeric ones.
    return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  return a <=> b;
}

void append_joined(std::string& out, const std::vector<std::string>& parts) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      out += '.';
    }
    out += parts[i];
  }
}

} // namespace

std::optional<Version> parse_semver(std::string_view text) {
  return parse_with(text, Rules{.strict = true});
}

std::optional<Version> parse_tag(std::string_view text) {
  // One letter at most is dropped, so "vv1.0" reaches the grammar as "v1.0" and fails there.
  if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) {
    text.remove_prefix(1);
  }
  return parse_with(text, Rules{.strict = false});
}

std::partial_ordering compare(const Version& a, const Version& b) {
  const std::size_t count = std::max(a.components.size(), b.components.size());
  for (std::size_t i = 0; i < count; ++i) {
    constexpr std::string_view k_zero = "0";
    const std::string_view x = i < a.components.size() ? std::string_view(a.components[i]) : k_zero;
    const std::string_view y = i < b.components.size() ? std::string_view(b.components[i]) : k_zero;
    if (auto c = compare_numbers(x, y); std::is_neq(c)) {
      return c;
    }
  }
  if (a.pre.empty() != b.pre.empty()) {
    // A release orders after every pre-release of the same numbers.
    return a.pre.empty() ? std::partial_ordering::greater : std::partial_ordering::less;
  }
  // Stops at the end of the shorter list; when all shared identifiers are equal, the sizes decide
  // below, so "alpha" comes before "alpha.1".
  for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    if (auto c = compare_identifier(a.pre[i], b.pre[i]); std::is_neq(c)) {
      return c;
    }
  }
  return a.pre.size() <=> b.pre.size();
}

std::string display(const Version& version) {
  std::string out;
  append_joined(out, version.components);
  if (!version.pre.empty()) {
    out += '-';
    append_joined(out, version.pre);
  }
  if (!version.build.empty()) {
    out += '+';
    append_joined(out, version.build);
  }
  return out;
}

} // namespace platform::version
