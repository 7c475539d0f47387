#pragma once

#include "platform/log/filter.hpp"

#include <fmt/format.h>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The levelled, structured log: one line per event on standard output,
//   2024-05-01T09:30:00.123456Z  INFO ferrycat: message name=value other=value
// (UTC time with microseconds, level right-aligned in five columns, target, message, fields),
// with ANSI colour unless NO_COLOR is set non-empty. Nothing is written before the output is
// installed (`init_from_env`) or captured (`CaptureForTest`).
//
// Call sites use the macros, which format the message and evaluate the field values only when
// the event's level is enabled for the target:
//   FERRY_LOG_INFO("ferrycat", "Starting ferrycat {}", version);
//   FERRY_LOG_FIELDS(Level::Debug, k_target, {{"url", url}, {"method", "GET"}}, "Calling redmine");
namespace platform::log {

// One structured field of an event; written as ` name=value` after the message.
struct Field {
  std::string_view name;
  std::string value;
};

// Installs the process-wide output with the filter of the environment variable `filter_variable`
// (see `Filter::from_env_value`) and colour unless NO_COLOR is non-empty. Only the first call has
// an effect.
void init_from_env(std::string_view filter_variable);

// Whether an event of `level` for `target` would be written. Cheap: levels more verbose than any
// directive allows are refused by one atomic load.
bool enabled(Level level, std::string_view target);

// Writes one event if it is enabled, as one whole line (one write, under a lock; safe from any
// thread). Prefer the macros, which skip formatting for disabled events.
void emit(Level level, std::string_view target, std::string_view message,
          std::span<const Field> fields = {});
void emit(Level level, std::string_view target, std::string_view message,
          std::initializer_list<Field> fields);

// The text of one line without its trailing line feed; exposed for the capture and for tests.
std::string format_line(std::chrono::system_clock::time_point time, Level level,
                        std::string_view target, std::string_view message,
                        std::span<const Field> fields, bool colour);

// An event as a capture recorded it.
struct CapturedEvent {
  Level level = Level::Info;
  std::string target;
  std::string message;
  std::vector<std::pair<std::string, std::string>> fields;
};

// Test seam: while alive, every enabled event goes into this object instead of standard output,
// filtered by `filter` (directive syntax of FERRYCAT_LOG; an invalid text throws
// std::invalid_argument). Restores the previous output on destruction; captures nest.
class CaptureForTest {
public:
  explicit CaptureForTest(std::string_view filter = "trace", bool colour = false);
  ~CaptureForTest();
  CaptureForTest(const CaptureForTest&) = delete;
  CaptureForTest& operator=(const CaptureForTest&) = delete;

  // Stamps every later line with `time` instead of the clock.
  void fix_time(std::chrono::system_clock::time_point time);
  // Everything written so far, exactly as standard output would have received it.
  std::string text() const;
  // The lines so far without the time prefix and with the level unpadded:
  // "INFO ferrycat: Starting ferrycat 0.14.5", "DEBUG redmine_client::api: Calling redmine url=…".
  std::vector<std::string> lines() const;
  // The events so far, unformatted.
  std::vector<CapturedEvent> events() const;
  void clear();

  struct Sink;

private:
  Sink* m_sink;
};

namespace detail {

template <class... Args>
void emit_formatted(Level level, std::string_view target, fmt::format_string<Args...> format,
                    Args&&... args) {
  emit(level, target, fmt::format(format, std::forward<Args>(args)...));
}

template <class... Args>
void emit_formatted_fields(Level level, std::string_view target,
                           std::initializer_list<Field> fields, fmt::format_string<Args...> format,
                           Args&&... args) {
  emit(level, target, fmt::format(format, std::forward<Args>(args)...), fields);
}

} // namespace detail
} // namespace platform::log

// Level and target are evaluated once; the rest only when the event is enabled.
#define FERRY_LOG_AT(level, target, ...)                                                           \
  do {                                                                                             \
    const ::platform::log::Level ferry_log_level_ = (level);                                       \
    const ::std::string_view ferry_log_target_ = (target);                                         \
    if (::platform::log::enabled(ferry_log_level_, ferry_log_target_)) {                           \
      ::platform::log::detail::emit_formatted(ferry_log_level_, ferry_log_target_, __VA_ARGS__);   \
    }                                                                                              \
  } while (false)

#define FERRY_LOG_TRACE(target, ...)                                                               \
  FERRY_LOG_AT(::platform::log::Level::Trace, target, __VA_ARGS__)
#define FERRY_LOG_DEBUG(target, ...)                                                               \
  FERRY_LOG_AT(::platform::log::Level::Debug, target, __VA_ARGS__)
#define FERRY_LOG_INFO(target, ...) FERRY_LOG_AT(::platform::log::Level::Info, target, __VA_ARGS__)
#define FERRY_LOG_WARN(target, ...) FERRY_LOG_AT(::platform::log::Level::Warn, target, __VA_ARGS__)
#define FERRY_LOG_ERROR(target, ...)                                                               \
  FERRY_LOG_AT(::platform::log::Level::Error, target, __VA_ARGS__)

// FERRY_LOG_FIELDS(level, target, {{"name", value}, …}, format, args…): the braced field list
// comes before the format string; its values are evaluated only when the event is enabled.
#define FERRY_LOG_FIELDS(level, target, ...)                                                       \
  do {                                                                                             \
    const ::platform::log::Level ferry_log_level_ = (level);                                       \
    const ::std::string_view ferry_log_target_ = (target);                                         \
    if (::platform::log::enabled(ferry_log_level_, ferry_log_target_)) {                           \
      ::platform::log::detail::emit_formatted_fields(                                              \
          ferry_log_level_, ferry_log_target_, __VA_ARGS__);                                       \
    }                                                                                              \
  } while (false)
