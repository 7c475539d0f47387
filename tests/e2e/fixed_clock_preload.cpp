// Preloaded into the binary by black-box tests that need an exact "now": while
// FERRY_TEST_FIXED_NOW holds "SECONDS.NANOSECONDS" since the epoch, the real-time clock answers
// that instant. Every other clock, and the real-time clock without the variable, is untouched.
#include <dlfcn.h>

#include <cstdlib>
#include <ctime>

namespace {

using ClockGettime = int (*)(clockid_t, timespec*);

bool fixed_now(timespec* out) {
  const char* text = std::getenv("FERRY_TEST_FIXED_NOW");
  if (text == nullptr) {
    return false;
  }
  char* end = nullptr;
  const long long seconds = std::strtoll(text, &end, 10);
  long nanoseconds = 0;
  if (*end == '.') {
    nanoseconds = std::strtol(end + 1, &end, 10);
  }
  if (*end != '\0' || nanoseconds < 0 || nanoseconds > 999'999'999) {
    return false;
  }
  out->tv_sec = static_cast<time_t>(seconds);
  out->tv_nsec = nanoseconds;
  return true;
}

} // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): our own names
extern "C" int clock_gettime(clockid_t clock, timespec* out) {
  if (clock == CLOCK_REALTIME && fixed_now(out)) {
    return 0;
  }
  static const auto real = reinterpret_cast<ClockGettime>(dlsym(RTLD_NEXT, "clock_gettime"));
  return real(clock, out);
}
