// Parsing speed on about 1 MB of release notes, built from the texts beside the oracle test.
#include "platform/markdown/ast.hpp"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Joins the files found under FERRY_TESTDATA and repeats the joined text in whole copies, so the
// result ends at 1 MiB or less than one copy beyond it.
std::string release_notes() {
  std::string one;
  for (const char* name : {"release-20.20.1-and-2.md",
                           "release-20.19.5.md",
                           "changelog-excerpt.md",
                           "release-index.md"}) {
    std::ifstream in(std::string(FERRY_TESTDATA) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    one += text.str();
    // The blank line closes a paragraph left open at the end of one file, which would otherwise
    // run on into the next file's first line.
    one += "\n\n";
  }
  std::string out;
  while (!one.empty() && out.size() < (1U << 20)) {
    out += one;
  }
  return out;
}

void parse_release_notes(benchmark::State& state) {
  // Built before the loop, so reading the files is not timed.
  const std::string text = release_notes();
  for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores)
    auto root = platform::markdown::parse(text);
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(parse_release_notes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
