/*
 * Filters log events and writes them to standard output or, while a capture is active, to the
 * innermost capture instead. One process-wide `State` holds the installed output, the linked stack
 * of captures and the mutex guarding both. `enabled` is the cheap question asked first, and `emit`
 * repeats the filter check under the lock before formatting. Whatever changes the current filter
 * must call `refresh_most_verbose`, or the lock-free check works with an outdated level. Before
 * `init_from_env` or a capture, every event is dropped.
 */
#include "platform/log/log.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>

namespace platform::log {

// What one capture collects, guarded by the state's mutex once it is linked in.
struct CaptureForTest::Sink {
  Filter filter;
  bool colour = false;
  // The capture that was active before this one, and becomes active again when this one ends.
  Sink* below = nullptr;
  std::optional<std::chrono::system_clock::time_point> fixed_time;
  std::string text;
  std::vector<CapturedEvent> events;
};

namespace {

using Sink = CaptureForTest::Sink;

// Lies below every `Level` value, so it cannot be mistaken for one.
constexpr int k_nothing_enabled = -1;

struct Output {
  Filter filter;
  bool colour = false;
};

struct State {
  // Not recursive, so code that runs while it is held must not log.
  std::mutex mutex;
  std::optional<Output> base; // standard output, once installed
  Sink* top = nullptr;        // innermost active capture
  bool initialised = false;
  // The most verbose level of the current filter, for the lock-free refusal in `enabled`.
  std::atomic<int> most_verbose{k_nothing_enabled};
};

// A function-local static is built on first use and its initialisation is thread-safe, so logging
// works from other static initialisers too.
State& state() {
  static State s;
  return s;
}

// A capture hides the installed output completely; null means neither exists. The pointer is valid
// only while the lock is held.
const Filter* current_filter(const State& s) {
  if (s.top != nullptr) {
    return &s.top->filter;
  }
  return s.base ? &s.base->filter : nullptr;
}

// Caller holds the lock.
void refresh_most_verbose(State& s) {
  const Filter* filter = current_filter(s);
  const auto level = filter != nullptr ? filter->most_verbose() : std::nullopt;
  // Relaxed order is enough, because the atomic is just a hint and publishes no other data; the
  // filter itself is read under the lock.
  s.most_verbose.store(level ? static_cast<int>(*level) : k_nothing_enabled,
                       std::memory_order_relaxed);
}

std::string format_time(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  // `floor` rounds towards the past, so times before 1970 also give a time of day that is not
  // negative. 1.5 seconds after the epoch becomes 1970-01-01T00:00:01.500000Z.
  const auto micros = floor<microseconds>(time);
  const auto day = floor<days>(micros);
  const year_month_day date{day};
  const hh_mm_ss clock{micros - day};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:06}Z",
                     static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()),
                     clock.hours().count(),
                     clock.minutes().count(),
                     clock.seconds().count(),
                     clock.subseconds().count());
}

std::string_view level_colour(Level level) {
  switch (level) {
  case Level::Trace:
    return "\x1b[35m";
  case Level::Debug:
    return "\x1b[34m";
  case Level::Info:
    return "\x1b[32m";
  case Level::Warn:
    return "\x1b[33m";
  case Level::Error:
    return "\x1b[31m";
  }
  return "";
}

constexpr std::string_view k_dim = "\x1b[2m";
constexpr std::string_view k_italic = "\x1b[3m";
constexpr std::string_view k_reset = "\x1b[0m";

// A write may take only part of the bytes: if 60 of 100 are taken, the loop goes on with the other
// 40. An interrupted call is repeated.
void write_stdout(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return; // nowhere to report a failing standard output
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Has no time, padding or colour, so tests can compare whole lines without depending on them.
std::string unpadded_line(const CapturedEvent& event) {
  std::string line = fmt::format("{} {}: {}", level_name(event.level), event.target, event.message);
  for (const auto& [name, value] : event.fields) {
    line += fmt::format(" {}={}", name, value);
  }
  return line;
}

} // namespace

std::string format_line(std::chrono::system_clock::time_point time, Level level,
                        std::string_view target, std::string_view message,
                        std::span<const Field> fields, bool colour) {
  std::string line;
  if (colour) {
    // The level is padded inside the colour codes; padding the coded text would count the escape
    // bytes as width. "INFO" becomes " INFO" to line up with "ERROR".
    line = fmt::format("{}{}{} {}{:>5}{} {}{}:{} {}",
                       k_dim,
                       format_time(time),
                       k_reset,
                       level_colour(level),
                       level_name(level),
                       k_reset,
                       k_dim,
                       target,
                       k_reset,
                       message);
    for (const auto& field : fields) {
      line += fmt::format(" {}{}{}={}", k_italic, field.name, k_reset, field.value);
    }
  } else {
    line = fmt::format("{} {:>5} {}: {}", format_time(time), level_name(level), target, message);
    for (const auto& field : fields) {
      line += fmt::format(" {}={}", field.name, field.value);
    }
  }
  return line;
}

void init_from_env(std::string_view filter_variable) {
  State& s = state();
  const std::lock_guard lock(s.mutex);
  // The first call decides; later ones change nothing, even with another variable name.
  if (s.initialised) {
    return;
  }
  s.initialised = true;
  // `getenv` needs a terminated string, which a view does not promise, hence the copy.
  const char* filter = std::getenv(std::string(filter_variable).c_str());
  const char* no_color = std::getenv("NO_COLOR");
  // Colour is on unless NO_COLOR has a non-empty value; set but empty counts as unset.
  s.base = Output{Filter::from_env_value(filter != nullptr ? std::optional<std::string_view>(filter)
                                                           : std::nullopt),
                  no_color == nullptr || *no_color == '\0'};
  // With a capture already active this keeps the capture's level, and the new output takes effect
  // once the capture ends.
  refresh_most_verbose(s);
}

bool enabled(Level level, std::string_view target) {
  State& s = state();
  const int most_verbose = s.most_verbose.load(std::memory_order_relaxed);
  // With Info (2) as the most verbose level, Debug (1) is refused here without locking. The
  // separate test for nothing enabled is needed because no level is below -1.
  if (most_verbose == k_nothing_enabled || static_cast<int>(level) < most_verbose) {
    return false;
  }
  const std::lock_guard lock(s.mutex);
  const Filter* filter = current_filter(s);
  return filter != nullptr && filter->enabled(level, target);
}

// Works without a prior `enabled` call, and the filter may have changed since one. Holding the
// lock through the write keeps lines from different threads apart.
void emit(Level level, std::string_view target, std::string_view message,
          std::span<const Field> fields) {
  State& s = state();
  const std::lock_guard lock(s.mutex);
  const Filter* filter = current_filter(s);
  if (filter == nullptr || !filter->enabled(level, target)) {
    return;
  }
  if (s.top == nullptr) {
    std::string line = format_line(
        std::chrono::system_clock::now(), level, target, message, fields, s.base->colour);
    line += '\n';
    write_stdout(line);
    return;
  }
  Sink& sink = *s.top;
  const auto time = sink.fixed_time.value_or(std::chrono::system_clock::now());
  sink.text += format_line(time, level, target, message, fields, sink.colour);
  sink.text += '\n';
  // Target, message and field names are copied, since the event outlives the caller's views.
  CapturedEvent event{level, std::string(target), std::string(message), {}};
  for (const auto& field : fields) {
    event.fields.emplace_back(std::string(field.name), field.value);
  }
  sink.events.push_back(std::move(event));
}

void emit(Level level, std::string_view target, std::string_view message,
          std::initializer_list<Field> fields) {
  emit(level, target, message, std::span<const Field>(fields.begin(), fields.size()));
}

CaptureForTest::CaptureForTest(std::string_view filter, bool colour) : m_sink(new Sink) {
  auto parsed = Filter::parse(filter);
  if (!parsed) {
    // The destructor does not run when a constructor throws, so the sink is freed by hand. It is
    // not linked yet, so nothing else points to it.
    delete m_sink;
    throw std::invalid_argument("invalid log filter for a capture: " + std::string(filter));
  }
  m_sink->filter = std::move(*parsed);
  m_sink->colour = colour;
  State& s = state();
  const std::lock_guard lock(s.mutex);
  // Linked in only when fully set up, since other threads can log into it as soon as the lock is
  // released.
  m_sink->below = s.top;
  s.top = m_sink;
  refresh_most_verbose(s);
}

CaptureForTest::~CaptureForTest() {
  State& s = state();
  {
    const std::lock_guard lock(s.mutex);
    // Captures are scoped, so this one is normally on top; unlink it wherever it is.
    Sink** link = &s.top;
    // `link` is the pointer that leads to a sink, either `s.top` or some `below`, so one
    // assignment unlinks at any place. With A above B, ending B first sets A's `below` to B's.
    while (*link != nullptr && *link != m_sink) {
      link = &(*link)->below;
    }
    if (*link != nullptr) {
      *link = m_sink->below;
    }
    refresh_most_verbose(s);
  }
  // Freed after unlinking, when `emit` can no longer reach it.
  delete m_sink;
}

// Applies to events emitted from now on; text already captured keeps its times.
void CaptureForTest::fix_time(std::chrono::system_clock::time_point time) {
  const std::lock_guard lock(state().mutex);
  m_sink->fixed_time = time;
}

// Returns a copy made under the lock, since other threads may still be appending.
std::string CaptureForTest::text() const {
  const std::lock_guard lock(state().mutex);
  return m_sink->text;
}

std::vector<std::string> CaptureForTest::lines() const {
  const std::lock_guard lock(state().mutex);
  std::vector<std::string> result;
  result.reserve(m_sink->events.size());
  for (const auto& event : m_sink->events) {
    // Built from the stored events and not cut out of `text`, so a message with a line break stays
    // one entry.
    result.push_back(unpadded_line(event));
  }
  return result;
}

std::vector<CapturedEvent> CaptureForTest::events() const {
  const std::lock_guard lock(state().mutex);
  return m_sink->events;
}

// Drops what was collected; filter, colour and fixed time stay as they are.
void CaptureForTest::clear() {
  const std::lock_guard lock(state().mutex);
  m_sink->text.clear();
  m_sink->events.clear();
}

} // namespace platform::log
