/*
 * Times the Markdown to Textile conversion on about 1 MiB of repeated release notes and on a file
 * named by an environment variable, and times the rendering pass on a tree parsed beforehand. Each
 * benchmark prepares its input before its timed loop and reports throughput in bytes of Markdown.
 * The program either writes the generated text to a file and exits, or hands its arguments to the
 * benchmark library and runs what they select.
 */
#include "src/markup/markdown_to_textile.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// One release's notes in the shape release pages use: headings, bullet lists with links and
// mentions, code spans, emphasis, a fenced block, a reference link and its definition.
constexpr std::string_view k_release = R"(## What's Changed

### Features
* Add `--timeout` option to the `sync` command by @alice in https://example.org/acme/tool/pull/1201
* **Breaking:** the config key `retry` is now `retries` (see [the migration guide][guide])
* Support _nested_ include files, up to 16 levels deep by @bob in [#1207](https://example.org/acme/tool/pull/1207)

### Bug fixes
- Fix a crash when the cache directory is read-only (#1190)
- Do not follow symbolic links outside the project root &mdash; reported by @carol
- Escape `|` and `*` in generated tables\
  so that they render as text

> **Note**
> Windows builds are now signed. Verify with `signtool verify /pa tool.exe`.

```sh
curl -fsSL https://example.org/install.sh | sh -s -- --version 2.14.0
tool --version
```

1. Download the archive
2. Unpack it
   - on Linux: `tar xf tool.tar.gz`
   - on macOS: `open tool.pkg`
3. Run `tool init`

![screenshot](https://example.org/img/screen.png "New dashboard")

**Full Changelog**: https://example.org/acme/tool/compare/v2.13.0...v2.14.0

[guide]: https://example.org/docs/migrate "Migration"

---

)";

// Appends whole copies until the text has at least `min_size` bytes, so no copy is cut and the
// result overshoots by less than one copy. A `min_size` of 0 gives an empty text.
std::string release_notes(std::size_t min_size) {
  std::string text;
  // Room for one extra copy covers the overshoot, so the appends never reallocate.
  text.reserve(min_size + k_release.size());
  while (text.size() < min_size) {
    text.append(k_release);
  }
  return text;
}

void BM_MarkdownToTextile1MB(benchmark::State& state) {
  const std::string text = release_notes(1 << 20);
  for (auto _ : state) {
    // Keeps the compiler from dropping a conversion whose result nothing reads.
    benchmark::DoNotOptimize(ferrycat::markup::markdown_to_textile(text));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_MarkdownToTextile1MB)->Unit(benchmark::kMillisecond);

// The paired run's input: the release notes named by FERRY_BENCH_NOTES (written by
// scripts/bench-inputs).
void BM_MarkdownToTextileFile(benchmark::State& state) {
  const char* path = std::getenv("FERRY_BENCH_NOTES");
  if (path == nullptr) {
    // Marks this benchmark as failed without ending the program, so the others still run.
    state.SkipWithError("FERRY_BENCH_NOTES is not set");
    return;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ferrycat::markup::markdown_to_textile(text));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_MarkdownToTextileFile)->Unit(benchmark::kMillisecond);

// The rendering pass alone, to tell its share from the parser's.
void BM_TextileForAst1MB(benchmark::State& state) {
  const std::string text = release_notes(1 << 20);
  // Parsing and collecting definitions happen once, outside the timed loop; rendering takes both
  // by const reference and reuses them in each iteration.
  const auto root = platform::markdown::parse(text);
  ferrycat::markup::LinkDefinitions definitions;
  ferrycat::markup::find_link_definitions(root, definitions);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ferrycat::markup::textile_for_ast(root, definitions));
  }
  // Counts the Markdown source, not the tree or the output, so the rate can be set beside that of
  // the full conversion.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_TextileForAst1MB)->Unit(benchmark::kMillisecond);

} // namespace

// `--dump=PATH` writes the benchmark's input to PATH, to time other converters on the same text.
int main(int argc, char** argv) {
  // Handled before the library sees the arguments, because it would report `--dump` as
  // unrecognised and the program would exit with 1.
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--dump=", 7) == 0) {
      std::ofstream out(argv[i] + 7, std::ios::binary);
      const std::string text = release_notes(1 << 20);
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      return out ? 0 : 1;
    }
  }
  // Takes the flags it knows out of `argv`; whatever is left counts as unrecognised below.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
