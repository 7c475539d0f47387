/*
 * Turns a filter text into a default level plus per-target minimum levels, and answers whether an
 * event passes. `parse` splits at commas, checks each directive and finally sorts the targets by
 * length. `enabled` relies on that order, because it stops at the first directive that matches. An
 * empty minimum means "off" throughout, both in the default and in a directive.
 */
#include "platform/log/filter.hpp"

#include "platform/utf8/utf8.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace platform::log {
namespace {

std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && blank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
  // Both ranges have an end, so words of different length are unequal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    };
    return lower(x) == lower(y);
  });
}

// A level word of a directive; `min` is empty for "off".
struct LevelWord {
  bool known = false;
  std::optional<Level> min;
};

LevelWord parse_level(std::string_view word) {
  static constexpr std::array<std::pair<std::string_view, Level>, 5> k_levels = {{
      {"trace", Level::Trace},
      {"debug", Level::Debug},
      {"info", Level::Info},
      {"warn", Level::Warn},
      {"error", Level::Error},
  }};
  for (const auto& [name, level] : k_levels) {
    if (equals_ascii_nocase(word, name)) {
      return LevelWord{true, level};
    }
  }
  // "off" is known with no minimum, while an unrecognised word has `known` false; callers must
  // test `known` before using `min`.
  return LevelWord{equals_ascii_nocase(word, "off"), std::nullopt};
}

bool is_ident_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A module path: identifiers joined by "::".
bool is_valid_target(std::string_view target) {
  if (target.empty()) {
    return false;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t sep = target.find("::", start);
    const std::string_view segment =
        target.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start);
    // The empty-segment test refuses a leading, trailing or doubled separator: "a::" leaves an
    // empty segment after the "::".
    if (segment.empty() || !std::all_of(segment.begin(), segment.end(), is_ident_char)) {
      return false;
    }
    if (sep == std::string_view::npos) {
      return true;
    }
    start = sep + 2;
  }
}

bool target_matches(std::string_view directive, std::string_view target) {
  if (!target.starts_with(directive)) {
    return false;
  }
  const std::string_view rest = target.substr(directive.size());
  // The directive must end where a path segment ends: "ferry" matches "ferry::x", but for
  // "ferrycat" the rest is "cat" and it fails.
  return rest.empty() || rest.starts_with("::");
}

} // namespace

std::string_view level_name(Level level) {
  switch (level) {
  case Level::Trace:
    return "TRACE";
  case Level::Debug:
    return "DEBUG";
  case Level::Info:
    return "INFO";
  case Level::Warn:
    return "WARN";
  case Level::Error:
    return "ERROR";
  }
  return "?";
}

std::optional<Filter> Filter::parse(std::string_view text) {
  if (!utf8::is_valid(text)) {
    return std::nullopt;
  }
  Filter filter;
  std::size_t start = 0;
  // `start` equal to the size is one more, empty directive, as after "debug,". Without a further
  // comma `start` becomes size + 1 and the loop ends.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      comma = text.size();
    }
    const std::string_view directive = trim(text.substr(start, comma - start));
    start = comma + 1;
    if (directive.empty()) {
      continue;
    }
    // Split at the first "=", so "a==debug" leaves "=debug" as the level word and is refused.
    const std::size_t equals = directive.find('=');
    if (equals == std::string_view::npos) {
      const LevelWord level = parse_level(directive);
      if (!level.known) {
        return std::nullopt;
      }
      filter.m_default = level.min;
      continue;
    }
    const std::string_view target = trim(directive.substr(0, equals));
    const LevelWord level = parse_level(trim(directive.substr(equals + 1)));
    if (!level.known || !is_valid_target(target)) {
      return std::nullopt;
    }
    const auto same = std::find_if(filter.m_directives.begin(),
                                   filter.m_directives.end(),
                                   [&](const Directive& d) { return d.target == target; });
    // Overwriting keeps one entry per target and makes the last directive count.
    if (same != filter.m_directives.end()) {
      same->min = level.min;
    } else {
      filter.m_directives.push_back(Directive{std::string(target), level.min});
    }
  }
  // With "a=trace,a::b=error", "a::b" moves ahead of "a", so the more specific rule is met first.
  std::stable_sort(
      filter.m_directives.begin(),
      filter.m_directives.end(),
      [](const Directive& a, const Directive& b) { return a.target.size() > b.target.size(); });
  return filter;
}

Filter Filter::from_env_value(std::optional<std::string_view> value) {
  if (!value) {
    return Filter();
  }
  auto parsed = parse(*value);
  return parsed ? std::move(*parsed) : Filter();
}

// A matching "off" directive also ends the search, so it silences its target even where the
// default would let the event through.
bool Filter::enabled(Level level, std::string_view target) const {
  std::optional<Level> min = m_default;
  for (const auto& directive : m_directives) {
    if (target_matches(directive.target, target)) {
      min = directive.min;
      break;
    }
  }
  // Levels compare in enum order, from Trace as the lowest to Error as the highest.
  return min && level >= *min;
}

// The minimum over the default and all directives, with "off" entries skipped. It is a bound for
// quick refusal: a level at or above it may still be off for a given target.
std::optional<Level> Filter::most_verbose() const {
  std::optional<Level> result = m_default;
  for (const auto& directive : m_directives) {
    if (directive.min && (!result || *directive.min < *result)) {
      result = directive.min;
    }
  }
  return result;
}

} // namespace platform::log
