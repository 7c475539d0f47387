/*
 * Reads the current time and the local UTC offset from the operating system and reports a failing
 * call as a TimeError of kind System.
 */
#include "platform/time/time.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>

namespace platform::time {

namespace {

class SystemClock final : public Clock {
public:
  DateTime now_utc() const override {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) {
      throw TimeError(TimeError::Kind::System,
                      fmt::format("the current time could not be read: {}", std::strerror(errno)));
    }
    return DateTime::from_unix_seconds(static_cast<std::int64_t>(now.tv_sec),
                                       static_cast<std::uint32_t>(now.tv_nsec));
  }

  UtcOffset local_offset_at(const DateTime& instant) const override {
    // The latest supported instant, 253,402,300,799 seconds, does not fit 32 bits, so a narrower
    // time_t would cut it in the cast below.
    static_assert(sizeof(std::time_t) >= sizeof(std::int64_t));
    const auto seconds = static_cast<std::time_t>(instant.unix_seconds());
    // localtime_r need not consult TZ by itself; tzset makes a changed TZ count.
    tzset();
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
      throw TimeError(TimeError::Kind::System, "the local UTC offset could not be determined");
    }
    // `from_seconds` reports an offset beyond 23:59:59 as Range; it becomes System here, the kind
    // the Clock interface names for this failure.
    try {
      return UtcOffset::from_seconds(local.tm_gmtoff);
    } catch (const TimeError&) {
      throw TimeError(TimeError::Kind::System, "the local UTC offset could not be determined");
    }
  }
};

} // namespace

const Clock& system_clock() {
  // Built on the first call and shared from then on; it has no members, so sharing needs no lock.
  static const SystemClock clock;
  return clock;
}

} // namespace platform::time
