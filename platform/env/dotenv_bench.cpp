#include "platform/env/dotenv.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

std::string base62(int n) {
  constexpr std::string_view digits =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string text;
  do {
    text.insert(text.begin(), digits[static_cast<std::size_t>(n % 62)]);
    n /= 62;
  } while (n > 0);
  return text;
}

// Loading a `.env` of 100,000 fresh variables; each round uses new names, so every one is added.
void BM_LoadLongDotenv(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ferry-dotenv-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      std::ofstream out(dir / ".env", std::ios::trunc);
      // Short names keep the file under the loader's 1 MiB bound.
      for (int i = 0; i < state.range(0); ++i) {
        out << static_cast<char>('A' + round) << base62(i) << "=v\n";
      }
    }
    ++round;
    state.ResumeTiming();
    platform::env::load_dotenv(dir);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadLongDotenv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
