/*
 * Checks, formats and reads calendar dates. Formatting and parsing both go through the same
 * validity check, so neither yields a date that does not exist.
 */
#include "redmine_client/api/date.hpp"

#include <fmt/format.h>

#include <chrono>

namespace redmine_client::api {

bool Date::valid() const {
  // The year limit keeps the formatted year at four digits, so the result has the ten characters
  // that parse expects.
  return year >= 0 && year <= 9999 &&
         std::chrono::year_month_day(
             std::chrono::year(year), std::chrono::month(month), std::chrono::day(day))
             .ok();
}

std::optional<std::string> Date::format() const {
  if (!valid()) {
    return std::nullopt;
  }
  return fmt::format("{:04}-{:02}-{:02}", year, month, day);
}

std::optional<Date> Date::parse(std::string_view text) {
  // The size is tested first, which keeps the fixed indexes here and in the digit reader inside
  // the text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return std::nullopt;
  }
  auto digits = [&](std::size_t from, std::size_t count) -> std::optional<unsigned> {
    unsigned value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') {
        return std::nullopt;
      }
      value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return value;
  };
  auto y = digits(0, 4);
  auto m = digits(5, 2);
  auto d = digits(8, 2);
  if (!y || !m || !d) {
    return std::nullopt;
  }
  // Digits alone are not enough: "2023-02-29" gets this far and is refused by the calendar check.
  Date date{static_cast<int>(*y), *m, *d};
  if (!date.valid()) {
    return std::nullopt;
  }
  return date;
}

void Date::write_debug(platform::debug::Writer& w) const {
  if (auto text = format()) {
    w.raw(*text);
  } else {
    w.record("Date").field("year", year).field("month", month).field("day", day).finish();
  }
}

} // namespace redmine_client::api
