/*
 * Parses version strings of the form major.minor.patch with optional pre-release and build parts,
 * prints them back and orders them. Parsing is all or nothing: one bad part makes the whole result
 * nullopt. The ordering and printing code relies on what parsing guarantees, namely non-empty
 * identifiers and no leading zeros in pre-release numbers.
 */
#include "npm_reports/version.hpp"

#include <algorithm>
#include <charconv>

namespace npm_reports::version {

namespace {

bool is_digits(std::string_view text) {
  if (text.empty()) {
    return false;
  }
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::uint64_t> parse_number(std::string_view text) {
  // "0" passes but "01" does not, and is_digits has already refused signs, spaces and empty text.
  if (!is_digits(text) || (text.size() > 1 && text.front() == '0')) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits alone can still overflow: 18446744073709551616 is one above the 64-bit maximum and is
  // rejected here.
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Splits at "." into non-empty identifiers; pre-release numbers may not have leading zeros.
std::optional<std::vector<std::string>> parse_identifiers(std::string_view text, bool pre) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    // Catches empty text, "a..b" and also "a.", where start equals the length after the last dot
    // and substr returns an empty view.
    if (part.empty()) {
      return std::nullopt;
    }
    for (char c : part) {
      if (!is_identifier_char(c)) {
        return std::nullopt;
      }
    }
    // "01" is refused in a pre-release, while "0", "0a" and a build identifier such as "001" are
    // accepted.
    if (pre && is_digits(part) && part.size() > 1 && part.front() == '0') {
      return std::nullopt;
    }
    out.emplace_back(part);
    if (dot == std::string_view::npos) {
      return out;
    }
    start = dot + 1;
  }
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    // Testing the output instead of an index works because no identifier is empty.
    if (!out.empty()) {
      out += '.';
    }
    out += part;
  }
  return out;
}

std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  bool a_num = is_digits(a);
  bool b_num = is_digits(b);
  if (a_num && b_num) {
    // No leading zeros, so the longer number is the larger one.
    if (a.size() != b.size()) {
      // Comparing lengths avoids converting to an integer, so numbers of any size work: "9" comes
      // before "10", though as text it would not.
      return a.size() <=> b.size();
    }
    return a <=> b;
  }
  if (a_num != b_num) {
    // Numeric identifiers order before alphanumeric ones.
    return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
  }
  return a <=> b;
}

} // namespace

std::string Version::display() const {
  std::string out =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre.empty()) {
    out += "-" + join(pre);
  }
  if (!build.empty()) {
    out += "+" + join(build);
  }
  return out;
}

std::optional<Version> parse(std::string_view text) {
  Version v;
  // The build part must be cut off first because it may contain hyphens: in "1.2.3+a-b" the hyphen
  // does not start a pre-release.
  std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    auto build = parse_identifiers(text.substr(plus + 1), false);
    if (!build) {
      return std::nullopt;
    }
    v.build = std::move(*build);
    text = text.substr(0, plus);
  }
  // The first hyphen separates; later ones belong to the identifiers, so "1.0.0-x-y" has the
  // single identifier "x-y".
  std::size_t minus = text.find('-');
  if (minus != std::string_view::npos) {
    auto pre = parse_identifiers(text.substr(minus + 1), true);
    if (!pre) {
      return std::nullopt;
    }
    v.pre = std::move(*pre);
    text = text.substr(0, minus);
  }
  std::size_t first = text.find('.');
  if (first == std::string_view::npos) {
    return std::nullopt;
  }
  std::size_t second = text.find('.', first + 1);
  if (second == std::string_view::npos) {
    return std::nullopt;
  }
  auto major = parse_number(text.substr(0, first));
  auto minor = parse_number(text.substr(first + 1, second - first - 1));
  auto patch = parse_number(text.substr(second + 1));
  if (!major || !minor || !patch) {
    return std::nullopt;
  }
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

// Build identifiers are left out, so 1.0.0+a and 1.0.0+b compare as equal.
std::strong_ordering compare(const Version& a, const Version& b) {
  if (auto c = a.major <=> b.major; std::is_neq(c)) {
    return c;
  }
  if (auto c = a.minor <=> b.minor; std::is_neq(c)) {
    return c;
  }
  if (auto c = a.patch <=> b.patch; std::is_neq(c)) {
    return c;
  }
  if (a.pre.empty() != b.pre.empty()) {
    // A release orders after every pre-release of the same numbers.
    return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  for (std::size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
    if (auto c = compare_identifier(a.pre[i], b.pre[i]); std::is_neq(c)) {
      return c;
    }
  }
  // Reached when the shared identifiers are equal; the longer list is then larger, so 1.0.0-alpha
  // comes before 1.0.0-alpha.1.
  return a.pre.size() <=> b.pre.size();
}

} // namespace npm_reports::version
