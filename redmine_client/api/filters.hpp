#pragma once

#include "platform/time/time.hpp"
#include "redmine_client/api/date.hpp"

#include <cstdint>
#include <string>
#include <vector>

// Query filters of the issue list that are not specific to issues: date-times, dates, numbers,
// texts and custom fields. Each gives its query text through `as_value()`.
namespace redmine_client::api {

// A filter on a date-time in the past. Date-times are written in UTC as
// "YYYY-MM-DDTHH:MM:SSZ" (converted first when they carry another offset).
struct DateTimeFilterPast {
  enum class Kind {
    ExactMatch,         // "{}"
    Range,              // "><{}|{}"
    LessThanOrEqual,    // "<={}"
    GreaterThanOrEqual, // ">={}"
    LessThanDaysAgo,    // ">t-{}"
    MoreThanDaysAgo,    // "<t-{}"
    WithinPastDays,     // "><t-{}"
    ExactDaysAgo,       // "t-{}"
    Today,              // "t"
    Yesterday,          // "ld"
    ThisWeek,           // "w"
    LastWeek,           // "lw"
    LastTwoWeeks,       // "l2w"
    ThisMonth,          // "m"
    LastMonth,          // "lm"
    ThisYear,           // "y"
    Unset,              // "!*"
    Any,                // "*"
  };
  Kind kind = Kind::Any;
  // The value of ExactMatch and the comparisons, the lower bound of Range.
  platform::time::DateTime value;
  // The upper bound of Range.
  platform::time::DateTime upper;
  // The day count of the "days ago" variants.
  std::uint32_t days = 0;

  std::string as_value() const;
};

// A filter on a date.
struct DateFilter {
  enum class Kind {
    ExactMatch,         // "{}"
    Range,              // "><{}|{}"
    LessThanOrEqual,    // "<={}"
    GreaterThanOrEqual, // ">={}"
    LessThanDaysAgo,    // ">t-{}"
    MoreThanDaysAgo,    // "<t-{}"
    WithinPastDays,     // "><t-{}"
    ExactDaysAgo,       // "t-{}"
    InLessThanDays,     // "<t+{}"
    InMoreThanDays,     // ">t+{}"
    WithinFutureDays,   // "><t+{}"
    InExactDays,        // "t+{}"
    Today,              // "t"
    Yesterday,          // "ld"
    Tomorrow,           // "nd"
    ThisWeek,           // "w"
    LastWeek,           // "lw"
    LastTwoWeeks,       // "l2w"
    NextWeek,           // "nw"
    ThisMonth,          // "m"
    LastMonth,          // "lm"
    NextMonth,          // "nm"
    ThisYear,           // "y"
    Unset,              // "!*"
    Any,                // "*"
  };
  Kind kind = Kind::Any;
  Date value;
  Date upper;
  std::uint32_t days = 0;

  std::string as_value() const;
};

// A filter on a floating-point number; numbers are written in the shortest plain decimal form
// that reads back the same (2.0 as "2").
struct FloatFilter {
  enum class Kind { ExactMatch, Range, LessThanOrEqual, GreaterThanOrEqual, Any, None };
  Kind kind = Kind::Any;
  double value = 0;
  double upper = 0;

  std::string as_value() const;
};

// A filter on an unsigned integer.
struct IntegerFilter {
  enum class Kind { ExactMatch, Range, LessThanOrEqual, GreaterThanOrEqual, Any, None };
  Kind kind = Kind::Any;
  std::uint64_t value = 0;
  std::uint64_t upper = 0;

  std::string as_value() const;
};

// A filter on a text field: the text itself, or "~" and the text for a substring match.
struct StringFieldFilter {
  enum class Kind { ExactMatch, SubStringMatch };
  Kind kind = Kind::ExactMatch;
  std::string text;

  std::string as_value() const;
};

// A filter on an issue custom field, sent as "cf_{id}" with the text of `value`.
struct CustomFieldFilter {
  std::uint64_t id = 0;
  StringFieldFilter value;

  // "cf_{id}".
  std::string query_name() const;
  std::string as_value() const { return value.as_value(); }
};

// The shortest plain decimal text of `value` that reads back the same, without exponent.
std::string format_plain_float(double value);

} // namespace redmine_client::api
