/*
 * Times the JSON reader and writer on one generated list of components. document() builds the text
 * once, and the benchmarks share it: one reads it into typed records, one reads records that match
 * none of its keys, one goes through a generic value tree first, and one writes the typed records
 * back. The text holds keys the records do not list, so typed reading includes skipping them. main
 * can also save the text to a file before the benchmarks run.
 */
#include "platform/json/json.hpp"
#include "platform/json/value.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace json = platform::json;

namespace {

enum class Classifier { Application, Framework, Library, Container };
// The unnamed parameter only selects this overload by type. Of the two texts of a variant the
// second is the one in the JSON: the generated `"LIBRARY"` becomes Classifier::Library.
constexpr auto json_enum(Classifier) {
  return json::enumeration("Classifier",
                           json::variant(Classifier::Application, "Application", "APPLICATION"),
                           json::variant(Classifier::Framework, "Framework", "FRAMEWORK"),
                           json::variant(Classifier::Library, "Library", "LIBRARY"),
                           json::variant(Classifier::Container, "Container", "CONTAINER"));
}

// The generated license also has isFsfLibre, isDeprecatedLicenseId and licenseGroups, which are
// not listed here and so are skipped inside a nested object.
struct License {
  std::string uuid;
  std::optional<std::string> license_id;
  std::optional<std::string> name;
  std::optional<bool> is_osi_approved;
  static constexpr auto json_record() {
    return json::record(
        "License",
        json::field("uuid", &License::uuid),
        json::optional("licenseId", &License::license_id).named("license_id"),
        json::optional("name", &License::name),
        json::optional("isOsiApproved", &License::is_osi_approved).named("is_osi_approved"));
  }
};

struct Metrics {
  std::int32_t critical = 0;
  std::int32_t high = 0;
  std::int32_t medium = 0;
  std::int32_t low = 0;
  std::optional<std::int32_t> unassigned;
  std::int64_t first_occurrence = 0;
  double inherited_risk_score = 0;
  static constexpr auto json_record() {
    return json::record(
        "DependencyMetrics",
        json::field("critical", &Metrics::critical),
        json::field("high", &Metrics::high),
        json::field("medium", &Metrics::medium),
        json::field("low", &Metrics::low),
        json::optional("unassigned", &Metrics::unassigned),
        json::field("firstOccurrence", &Metrics::first_occurrence).named("first_occurrence"),
        json::field("inheritedRiskScore", &Metrics::inherited_risk_score)
            .named("inherited_risk_score"));
  }
};

struct Project {
  std::string uuid;
  std::string name;
  std::optional<std::string> version;
  static constexpr auto json_record() {
    return json::record("Project",
                        json::field("uuid", &Project::uuid),
                        json::field("name", &Project::name),
                        json::optional("version", &Project::version));
  }
};

struct Component {
  std::string uuid;
  std::string name;
  std::optional<std::string> version;
  std::optional<std::string> group;
  std::optional<std::string> purl;
  Classifier classifier = Classifier::Library;
  std::optional<bool> is_internal;
  std::optional<std::string> md5;
  std::optional<std::string> sha1;
  std::optional<std::string> sha256;
  std::optional<License> resolved_license;
  // The pointer makes Component move-only, so a list of components can be moved but not copied.
  std::unique_ptr<Project> project;
  std::optional<Metrics> metrics;
  std::optional<double> last_inherited_risk_score;
  // std::vector may name an element type that is still incomplete, which is what lets a component
  // hold components.
  std::optional<std::vector<Component>> children;
  static constexpr auto json_record() {
    // The order here is the order in which write_text puts the keys, so changing it changes the
    // output of BM_Write.
    return json::record(
        "Component",
        json::field("uuid", &Component::uuid),
        json::field("name", &Component::name),
        json::optional("version", &Component::version),
        json::optional("group", &Component::group),
        json::optional("purl", &Component::purl),
        json::field("classifier", &Component::classifier),
        json::optional("isInternal", &Component::is_internal).named("is_internal"),
        json::optional("md5", &Component::md5),
        json::optional("sha1", &Component::sha1),
        json::optional("sha256", &Component::sha256),
        json::optional("resolvedLicense", &Component::resolved_license).named("resolved_license"),
        json::optional("project", &Component::project),
        json::optional("metrics", &Component::metrics),
        json::optional("lastInheritedRiskScore", &Component::last_inherited_risk_score)
            .named("last_inherited_risk_score"),
        json::optional("children", &Component::children));
  }
};

// About 20 MB of component list answers, with keys the record does not list.
const std::string& document() {
  // A function-local static is built on the first call and then reused, so callers get the same
  // bytes and must fetch them before their timed loop.
  static const std::string doc = [] {
    std::string out = "[";
    for (int i = 0; out.size() < 20'000'000; ++i) {
      if (i > 0) {
        out += ',';
      }
      out += fmt::format(
          R"({{"uuid":"6f8c{:04x}-1b2c-4d5e-8f90-{:012x}","name":"package-{}","version":"{}.{}.{}",)"
          R"("group":"org.example.group{}","purl":"pkg:maven/org.example/package-{}@{}.{}",)"
          R"("classifier":"LIBRARY","isInternal":false,"md5":"{:032x}","sha1":"{:040x}",)"
          R"("sha256":"{:064x}","resolvedLicense":{{"uuid":"a1b2c3d4-0000-4000-8000-{:012x}",)"
          R"("licenseId":"Apache-2.0","name":"Apache License 2.0","isOsiApproved":true,)"
          R"("isFsfLibre":true,"isDeprecatedLicenseId":false,"licenseGroups":[]}},)"
          R"("project":{{"uuid":"0e1f2a3b-4c5d-4e6f-8a9b-{:012x}","name":"shop","version":"2.1",)"
          R"("active":true,"tags":[{{"name":"prod"}},{{"name":"eu"}}]}},)"
          R"("metrics":{{"critical":{},"high":{},"medium":3,"low":1,"unassigned":0,)"
          R"("vulnerabilities":{},"firstOccurrence":1700000000{:03d},"lastOccurrence":1710000000000,)"
          R"("inheritedRiskScore":{}.5}},"lastInheritedRiskScore":{}.25,)"
          R"("repositoryMeta":{{"repositoryType":"MAVEN","latestVersion":"9.9.9","published":null}},)"
          R"("author":"Jane \"JD\" Doe \u00e9","description":"A library\nwith two lines","children":[]}})",
          i % 65536,
          i,
          i,
          i % 7,
          i % 13,
          i % 101,
          i % 31,
          i,
          i % 9,
          i % 17,
          i * 7919,
          i * 104729,
          i * 1299709,
          i,
          i % 11,
          i % 3,
          i % 5,
          i % 9,
          i % 1000,
          i % 10,
          i % 10);
    }
    out += "]";
    return out;
  }();
  return doc;
}

void BM_TextForm(benchmark::State& state) {
  const std::string& doc = document();
  json::ReadOptions options;
  // The deepest value, an object in a project's tags, is five levels down, so neither depth
  // setting can make this read fail.
  options.max_depth = 127;
  options.count_skipped_depth = false;
  for (auto _ : state) {
    // The list is also destroyed inside the loop, so the time includes freeing it.
    auto components = json::read_text<std::vector<Component>>(doc, options);
    benchmark::DoNotOptimize(components.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(doc.size()));
}
BENCHMARK(BM_TextForm)->Unit(benchmark::kMillisecond);

// The reader alone: every key is unlisted, so the whole document is only checked and skipped.
struct NothingListed {
  // Optional, so that objects without the key `-` are still accepted; a required field would fail
  // on the first element.
  std::optional<bool> none;
  static constexpr auto json_record() {
    return json::record("NothingListed", json::optional("-", &NothingListed::none));
  }
};

void BM_TextFormSkipOnly(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    // Default options here, unlike BM_TextForm: skipped values count against the depth limit of
    // 128.
    auto items = json::read_text<std::vector<NothingListed>>(doc);
    benchmark::DoNotOptimize(items.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(doc.size()));
}
BENCHMARK(BM_TextFormSkipOnly)->Unit(benchmark::kMillisecond);

void BM_ValueForm(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    // Both steps are timed, parsing into the tree and reading records from it, while the byte
    // count below takes the document once.
    auto value = json::parse(doc);
    auto components = json::read_value<std::vector<Component>>(value);
    benchmark::DoNotOptimize(components.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(doc.size()));
}
BENCHMARK(BM_ValueForm)->Unit(benchmark::kMillisecond);

void BM_Write(benchmark::State& state) {
  auto components = json::read_text<std::vector<Component>>(document());
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = json::write_text(components);
    // The output lacks the unlisted keys and is shorter than the document, so throughput is based
    // on its own size.
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);

} // namespace

// `--dump=PATH` writes the generated document to PATH, to time other readers on the same bytes.
int main(int argc, char** argv) {
  // Arguments are filtered because the library would report `--dump=` as unrecognized and main
  // would then return 1.
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--dump=", 7) == 0) {
      // The temporary stream is closed at the end of this statement, before the benchmarks start.
      std::ofstream(argv[i] + 7, std::ios::binary) << document();
      continue;
    }
    args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  // Initialize removes the flags it knows and lowers count, so what is left besides the program
  // name is an error.
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
