/*
 * Turns filter values into the operator texts of Redmine's issue queries. The date-time, date and
 * number filters first go through shared_text, which handles the comparisons they have in common
 * and leaves the value's own format to a function passed in. Kinds it does not know come back
 * empty and are resolved by the calling as_value(), for example as day counts or named periods.
 */
#include "redmine_client/api/filters.hpp"

#include <fmt/format.h>

#include <charconv>

namespace redmine_client::api {
namespace {

std::string utc_text(const platform::time::DateTime& value) {
  return platform::time::format_utc_seconds(value.to_utc());
}

std::string date_text(const Date& value) {
  // A date without a text form becomes an empty text, so a comparison then consists of its
  // operator alone.
  return value.format().value_or(std::string());
}

// The texts that the date-time, date and number filters share; absent for the variants
// without a shared text.
template <class Kind, class V>
std::optional<std::string> shared_text(Kind kind, const V& value, const V& upper, auto&& text) {
  // Kind may be any enum that has the five names used here. The value is formatted only in the
  // branches that need it, so a filter by day count never touches its unused dates.
  switch (kind) {
  case Kind::ExactMatch:
    return text(value);
  case Kind::Range:
    return fmt::format("><{}|{}", text(value), text(upper));
  case Kind::LessThanOrEqual:
    return "<=" + text(value);
  case Kind::GreaterThanOrEqual:
    return ">=" + text(value);
  case Kind::Any:
    return "*";
  default:
    return std::nullopt;
  }
}

} // namespace

std::string DateTimeFilterPast::as_value() const {
  if (auto text = shared_text(kind, value, upper, utc_text)) {
    return *text;
  }
  switch (kind) {
  case Kind::LessThanDaysAgo:
    // The operator compares dates, not ages: less than 3 days ago means later than today minus 3,
    // hence ">t-3".
    return fmt::format(">t-{}", days);
  case Kind::MoreThanDaysAgo:
    return fmt::format("<t-{}", days);
  case Kind::WithinPastDays:
    return fmt::format("><t-{}", days);
  case Kind::ExactDaysAgo:
    return fmt::format("t-{}", days);
  case Kind::Today:
    return "t";
  case Kind::Yesterday:
    return "ld";
  case Kind::ThisWeek:
    return "w";
  case Kind::LastWeek:
    return "lw";
  case Kind::LastTwoWeeks:
    return "l2w";
  case Kind::ThisMonth:
    return "m";
  case Kind::LastMonth:
    return "lm";
  case Kind::ThisYear:
    return "y";
  case Kind::Unset:
    return "!*";
  default:
    return "*";
  }
}

std::string DateFilter::as_value() const {
  if (auto text = shared_text(kind, value, upper, date_text)) {
    return *text;
  }
  switch (kind) {
  case Kind::LessThanDaysAgo:
    return fmt::format(">t-{}", days);
  case Kind::MoreThanDaysAgo:
    return fmt::format("<t-{}", days);
  case Kind::WithinPastDays:
    return fmt::format("><t-{}", days);
  case Kind::ExactDaysAgo:
    return fmt::format("t-{}", days);
  case Kind::InLessThanDays:
    // For future days the sign turns to plus and the comparison follows the count: in less than 5
    // days gives "<t+5".
    return fmt::format("<t+{}", days);
  case Kind::InMoreThanDays:
    return fmt::format(">t+{}", days);
  case Kind::WithinFutureDays:
    return fmt::format("><t+{}", days);
  case Kind::InExactDays:
    return fmt::format("t+{}", days);
  case Kind::Today:
    return "t";
  case Kind::Yesterday:
    return "ld";
  case Kind::Tomorrow:
    return "nd";
  case Kind::ThisWeek:
    return "w";
  case Kind::LastWeek:
    return "lw";
  case Kind::LastTwoWeeks:
    return "l2w";
  case Kind::NextWeek:
    return "nw";
  case Kind::ThisMonth:
    return "m";
  case Kind::LastMonth:
    return "lm";
  case Kind::NextMonth:
    return "nm";
  case Kind::ThisYear:
    return "y";
  case Kind::Unset:
    return "!*";
  default:
    return "*";
  }
}

std::string FloatFilter::as_value() const {
  // None is not among the shared kinds, and without this check it would fall through to "*", which
  // means the opposite.
  if (kind == Kind::None) {
    return "!*";
  }
  return shared_text(kind, value, upper, format_plain_float).value_or("*");
}

std::string IntegerFilter::as_value() const {
  if (kind == Kind::None) {
    return "!*";
  }
  // std::to_string is overloaded and cannot be passed on by name, so the lambda picks the unsigned
  // 64-bit version.
  auto text = [](std::uint64_t v) { return std::to_string(v); };
  return shared_text(kind, value, upper, text).value_or("*");
}

std::string StringFieldFilter::as_value() const {
  return kind == Kind::SubStringMatch ? "~" + text : text;
}

std::string CustomFieldFilter::query_name() const {
  return fmt::format("cf_{}", id);
}

std::string format_plain_float(double value) {
  // The longest fixed form of a double is some 330 characters.
  char buffer[400];
  // Without a precision argument, to_chars writes the fewest digits that read back to the same
  // double: 2.0 gives "2" and 0.1 gives "0.1". The fixed format rules out an exponent, so 1e-7
  // becomes "0.0000001".
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) {
    return fmt::format("{}", value);
  }
  // to_chars writes no terminating null, so the end pointer has to bound the text.
  return std::string(buffer, end);
}

} // namespace redmine_client::api
