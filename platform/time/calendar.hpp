#pragma once

#include "platform/time/time.hpp"

#include <chrono>
#include <cstdint>

// Calendar arithmetic shared by the time module's sources; not part of its interface.
namespace platform::time::detail {

inline constexpr int k_min_year = -9999;
inline constexpr int k_max_year = 9999;
inline constexpr std::int64_t k_max_offset_seconds = 23 * 3600 + 59 * 60 + 59;

constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

constexpr bool valid_date(int year, unsigned month, unsigned day) {
  return std::chrono::year_month_day(
             std::chrono::year(year), std::chrono::month(month), std::chrono::day(day))
      .ok();
}

// Days since 1970-01-01 of a valid date.
constexpr std::int64_t days_from_civil(int year, unsigned month, unsigned day) {
  return std::chrono::sys_days(std::chrono::year_month_day(std::chrono::year(year),
                                                           std::chrono::month(month),
                                                           std::chrono::day(day)))
      .time_since_epoch()
      .count();
}

// The date of a day count; only the date fields of the result are set.
inline Fields civil_from_days(std::int64_t days) {
  const std::chrono::year_month_day ymd{
      std::chrono::sys_days(std::chrono::days(static_cast<std::int32_t>(days)))};
  Fields f;
  f.year = static_cast<int>(ymd.year());
  f.month = static_cast<unsigned>(ymd.month());
  f.day = static_cast<unsigned>(ymd.day());
  return f;
}

// -9999-01-01T00:00:00 and 9999-12-31T23:59:59 as seconds of the epoch.
inline constexpr std::int64_t k_min_local_seconds = days_from_civil(k_min_year, 1, 1) * 86400;
inline constexpr std::int64_t k_max_local_seconds =
    days_from_civil(k_max_year, 12, 31) * 86400 + 86399;
static_assert(k_min_local_seconds == -377'705'116'800);
static_assert(k_max_local_seconds == 253'402'300'799);

} // namespace platform::time::detail
