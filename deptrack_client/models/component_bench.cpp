/*
 * Measures how fast a JSON component list is parsed into typed records, once with the full
 * Component record and once with a small one. Each record is timed in two settings: read_fresh
 * empties the heap between iterations, while the plain loops reuse whatever heap the earlier
 * iterations left. All four benchmarks parse the same text, which input builds on first use and
 * keeps for the process. main sets up the heap before the benchmarks run.
 */
#include "deptrack_client/models/component.hpp"
#include "platform/heap/heap.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

namespace json = platform::json;
namespace models = deptrack_client::models;

// A component list of about `bytes` bytes, each element shaped like a server's answer.
std::string component_list(std::size_t bytes) {
  // The size is tested before an element is added, so the text passes `bytes` by up to one element
  // plus the closing bracket. With 0 or 1 the loop is skipped and the result is "[]".
  std::string text = "[";
  for (std::size_t i = 0; text.size() < bytes; ++i) {
    if (i > 0) {
      text += ',';
    }
    // Doubled braces come out as single ones, and the raw strings keep \" and \n as two-character
    // JSON escapes, so the parser has escapes to decode. With i = 51 the element is lib-51, its
    // uuid starts with 00000033 and its version is 1.1.0, as 51 % 50 is 1.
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

// The input of the paired runs: the file named by FERRY_BENCH_COMPONENTS (written by
// scripts/bench-inputs), else a generated list.
const std::string& input() {
  // A static local is initialized once, so the environment variable is read a single time. Callers
  // fetch the text before their timed loop, which keeps loading out of the results.
  static const std::string text = [] {
    if (const char* path = std::getenv("FERRY_BENCH_COMPONENTS")) {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      return s.str();
    }
    // 20U << 20 is 20,971,520 bytes, or 20 MiB.
    return component_list(20U << 20);
  }();
  return text;
}

// Reads the list in every iteration as a run of the tool reads an answer: into a heap that holds
// nothing from earlier iterations, set up as the tool's main sets it up. Freeing the previous
// list (and the allocator's deferred merging of its blocks) is left out of the timing, as node's
// collector works apart from its parse.
template <class T> void read_fresh(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto items = models::list_from_text<T>(text);
    benchmark::DoNotOptimize(items.data());
    state.PauseTiming();
    // Swapping with an empty temporary destroys the old list, storage included, at the end of this
    // statement; clear() could keep the capacity. It has to come before malloc_trim, which can
    // give back only memory that is already free.
    decltype(items)().swap(items);
    malloc_trim(0);
    platform::heap::prepare_for_large_answers();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void BM_ReadComponentListFresh(benchmark::State& state) {
  read_fresh<models::Component>(state, input());
}
BENCHMARK(BM_ReadComponentListFresh)->Unit(benchmark::kMillisecond);

// `components` is destroyed at the end of each pass with the clock running, so this figure
// includes freeing the list, unlike the fresh one.
void BM_ReadComponentList(benchmark::State& state) {
  const std::string& text = input();
  for (auto _ : state) {
    auto components = models::list_from_text<models::Component>(text);
    benchmark::DoNotOptimize(components.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadComponentList)->Unit(benchmark::kMillisecond);

// A small record of 15 rows over the same answers: most keys are skipped.
struct SmallComponent {
  std::string uuid;
  std::string name;
  std::optional<std::string> version;
  std::optional<std::string> group;
  std::optional<std::string> purl;
  std::optional<std::string> description;
  std::optional<std::string> md5;
  std::optional<std::string> sha1;
  std::optional<std::string> sha256;
  std::optional<std::string> author;
  std::optional<std::string> cpe;
  std::optional<bool> is_internal;
  std::optional<double> last_inherited_risk_score;
  std::optional<std::int64_t> occurrence_count;
  std::optional<std::string> scope;
  // In the generated list, classifier, bomRef and the four nested objects have no row here, while
  // sha256, author and cpe have a row but no key, so those members get no value from it.
  static constexpr auto json_record() {
    return json::record(
        "SmallComponent",
        json::field("uuid", &SmallComponent::uuid),
        json::field("name", &SmallComponent::name),
        json::optional("version", &SmallComponent::version),
        json::optional("group", &SmallComponent::group),
        json::optional("purl", &SmallComponent::purl),
        json::optional("description", &SmallComponent::description),
        json::optional("md5", &SmallComponent::md5),
        json::optional("sha1", &SmallComponent::sha1),
        json::optional("sha256", &SmallComponent::sha256),
        json::optional("author", &SmallComponent::author),
        json::optional("cpe", &SmallComponent::cpe),
        json::optional("isInternal", &SmallComponent::is_internal),
        json::optional("lastInheritedRiskScore", &SmallComponent::last_inherited_risk_score),
        json::optional("occurrenceCount", &SmallComponent::occurrence_count),
        json::optional("scope", &SmallComponent::scope));
  }
};

void BM_ReadSmallRecordList(benchmark::State& state) {
  const std::string& text = input();
  for (auto _ : state) {
    auto items = models::list_from_text<SmallComponent>(text);
    benchmark::DoNotOptimize(items.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadSmallRecordList)->Unit(benchmark::kMillisecond);

void BM_ReadSmallRecordListFresh(benchmark::State& state) {
  read_fresh<SmallComponent>(state, input());
}
BENCHMARK(BM_ReadSmallRecordListFresh)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  // As the tool's main does.
  platform::heap::prepare_for_large_answers();
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so an argument left over after the program name
  // ends the run before anything is timed.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
