#include "deptrack_client/models/component.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

namespace {

// A component list of about `bytes` bytes, each element shaped like a server's answer.
std::string component_list(std::size_t bytes) {
  std::string text = "[";
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    if (i > 0) {
      text += ',';
    }
    text += fmt::format(
        R"({{"uuid":"{:08x}-4b5a-4968-8776-655443322110","group":"org.example","name":"lib-{}",)"
        R"("version":"1.{}.0","classifier":"LIBRARY","scope":"REQUIRED",)"
        R"("purl":"pkg:maven/org.example/lib-{}@1.{}.0?type=jar","md5":"9d0e9b8c7a6f5e4d3c2b1a0f9e8d7c6b",)"
        R"("sha1":"9141212b8507ab50a45525b545b39d224614528b","isInternal":false,)"
        R"("lastInheritedRiskScore":4.5,"occurrenceCount":1,"bomRef":"ref-{}",)"
        R"("description":"A library with a \"quoted\" description\nand a second line.",)"
        R"("resolvedLicense":{{"licenseId":"Apache-2.0","name":"Apache License 2.0",)"
        R"("uuid":"3a3a3a3a-3a3a-4a3a-8a3a-3a3a3a3a3a3a","isOsiApproved":true}},)"
        R"("repositoryMeta":{{"repositoryType":"MAVEN","namespace":"org.example","name":"lib-{}",)"
        R"("latestVersion":"1.{}.1","lastCheck":1700000000000}},)"
        R"("project":{{"name":"shop","uuid":"6a1f3c2e-9b1d-4e55-8c0a-1d2e3f4a5b6c","hasChildren":false}},)"
        R"("metrics":{{"critical":0,"high":1,"medium":2,"low":0,"unassigned":0,"vulnerabilities":3,)"
        R"("suppressed":0,"findingsTotal":3,"findingsAudited":0,"findingsUnaudited":3,)"
        R"("inheritedRiskScore":4.5,"firstOccurrence":1690000000000,"lastOccurrence":1700000000000}}}})",
        i,
        i,
        i % 50,
        i,
        i % 50,
        i,
        i,
        i % 50);
  }
  text += ']';
  return text;
}

void BM_ReadComponentList(benchmark::State& state) {
  const std::string text = component_list(20u << 20);
  for (auto _ : state) {
    auto components =
        deptrack_client::models::list_from_text<deptrack_client::models::Component>(text);
    benchmark::DoNotOptimize(components.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadComponentList)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
