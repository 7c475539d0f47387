#pragma once

#include "platform/debug/debug.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace redmine_client::api {

// A calendar date without time or offset (start and due dates, date filters).
struct Date {
  int year = 1970;
  unsigned month = 1;
  unsigned day = 1;

  // Whether the date exists in the proleptic Gregorian calendar (years 0 to 9999).
  bool valid() const;
  // "YYYY-MM-DD", zero-padded; absent for an invalid date.
  std::optional<std::string> format() const;
  // Reads exactly "YYYY-MM-DD" with two-digit month and day; absent for any other text or a
  // date that does not exist.
  static std::optional<Date> parse(std::string_view text);

  // `2024-03-05`, or the fields for an invalid date.
  void write_debug(platform::debug::Writer& w) const;
  friend bool operator==(const Date&, const Date&) = default;
};

} // namespace redmine_client::api
