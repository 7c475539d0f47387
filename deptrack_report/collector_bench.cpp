#include "deptrack_report/collector.hpp"
#include "tests/support/fake_deptrack/fake_deptrack.hpp"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

using ferry_test::FakeDeptrack;

// One project of 5,000 components on the fake server; "CPU" is the collector's own thread, the
// server's threads are not counted.  (a tenth outdated, a twentieth with one vulnerability each).
void BM_CollectLargeProject(benchmark::State& state) {
  FakeDeptrack deptrack;
  auto p = deptrack.add_project(FakeDeptrack::project("shop", "1.0"));
  for (int i = 0; i < 5000; ++i) {
    auto component = FakeDeptrack::component(
        "component-" + std::to_string(i), "1.0." + std::to_string(i), i % 10 == 0 ? "2.0" : "");
    auto c = deptrack.add_component(p, component);
    if (i % 20 == 0) {
      deptrack.add_component_vulnerability(
          c,
          FakeDeptrack::vulnerability(
              "NVD", "CVE-2024-" + std::to_string(i), "A *flaw*.", "- ref"));
    }
  }
  std::vector<platform::env::Variable> variables;
  for (const auto& [name, value] : deptrack.env()) {
    variables.push_back({name, value});
  }
  const platform::env::Environment environment(std::move(variables));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto rss_before_run = usage.ru_maxrss;
  std::size_t before = 0;
  for (auto _ : state) {
    before = deptrack.server().requests().size();
    auto results = deptrack_report::deptrack({.deptrack_project_name = "shop"}, environment);
    benchmark::DoNotOptimize(results);
  }
  state.counters["requests"] = static_cast<double>(deptrack.server().requests().size() - before);
  getrusage(RUSAGE_SELF, &usage);
  // The process holds the fake server's data too; the growth during the runs is the collector's.
  state.counters["peak_rss_kib"] = static_cast<double>(usage.ru_maxrss);
  state.counters["peak_rss_growth_kib"] = static_cast<double>(usage.ru_maxrss - rss_before_run);
}
BENCHMARK(BM_CollectLargeProject)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
