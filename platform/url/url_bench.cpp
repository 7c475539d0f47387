#include "platform/url/url.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using platform::url::Url;

// Parse time must grow linearly with the input, whatever its shape.
void bm_parse_long_path(benchmark::State& state) {
  std::string text =
      "https://h.example/" + std::string(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
    benchmark::DoNotOptimize(Url::parse(text));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(bm_parse_long_path)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);

void bm_parse_dot_segments(benchmark::State& state) {
  std::string text = "https://h.example/";
  for (std::int64_t i = 0; i < state.range(0) / 6; ++i) {
    text += "a/b/..";
  }
  for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
    benchmark::DoNotOptimize(Url::parse(text));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(bm_parse_dot_segments)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);

void bm_parse_many_at_signs(benchmark::State& state) {
  std::string text =
      "https://" + std::string(static_cast<std::size_t>(state.range(0)), '@') + "h.example/";
  for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
    benchmark::DoNotOptimize(Url::parse(text));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(bm_parse_many_at_signs)->Range(1 << 10, 1 << 18)->Complexity(benchmark::oN);

void bm_join_request_path(benchmark::State& state) {
  auto base = Url::parse("https://redmine.example/redmine/");
  for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
    benchmark::DoNotOptimize(base.join("issues.json"));
  }
}
BENCHMARK(bm_join_request_path);

} // namespace

BENCHMARK_MAIN();
