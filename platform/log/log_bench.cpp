/*
 * Times the logging macros for an event the filter refuses and for one that is formatted and
 * stored; a capture replaces standard output, so no terminal or pipe cost enters the figures.
 */
#include "platform/log/log.hpp"

#include <benchmark/benchmark.h>

namespace {

// The cost of a disabled DEBUG call site with a field, the common case in production.
void BM_DisabledDebugWithField(benchmark::State& state) {
  platform::log::CaptureForTest capture("info");
  // Built outside the loop, so its allocation is not timed; copying 4096 bytes per pass would show
  // if field values were evaluated before the level check.
  const std::string body(4096, 'x');
  for (auto _ : state) {
    FERRY_LOG_FIELDS(
        platform::log::Level::Debug, "redmine_client::api", {{"body", body}}, "Calling redmine");
  }
}
BENCHMARK(BM_DisabledDebugWithField);

void BM_EnabledInfoIntoCapture(benchmark::State& state) {
  platform::log::CaptureForTest capture("info");
  for (auto _ : state) {
    FERRY_LOG_FIELDS(platform::log::Level::Info,
                     "ferrycat",
                     {{"url", "http://x/"}},
                     "Issue {} is up to date",
                     42);
    if (state.iterations() % 1024 == 0) {
      capture.clear();
    }
  }
}
BENCHMARK(BM_EnabledInfoIntoCapture);

} // namespace

BENCHMARK_MAIN();
