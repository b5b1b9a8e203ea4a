// Micro-benchmarks of the limits rewrite over LIMITS.OLD of a typical, a large board's and the
// largest size, with the K-byte words recomputed: over lines as a preview holds them, and
// over a file as a run reads it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/file_work.h"
#include "common/platform.h"
#include "maintenance/limits.h"

namespace hg::maintenance {
namespace {

std::vector<std::string> LimitsOldLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) {
    lines.push_back(std::to_string(i) + " " + std::to_string(30 + i % 90) + " 100 200 400 800 1600 8 Level" +
                    std::to_string(i));
  }
  return lines;
}

void BM_RewriteLimitsLines(benchmark::State& state) {
  const std::vector<std::string> lines = LimitsOldLines(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(RewriteLimitsLines(lines, -16, 1));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RewriteLimitsLines)->Arg(20)->Arg(3000)->Arg(32767);

void BM_AdjustLimits(benchmark::State& state) {
  const std::filesystem::path directory = std::filesystem::temp_directory_path() / "hourgate-bench";
  std::filesystem::create_directories(directory);
  const std::filesystem::path path = directory / "LIMITS.OLD";
  {
    std::ofstream file(path, std::ios::binary);
    for (const std::string& line : LimitsOldLines(static_cast<int>(state.range(0)))) file << line << "\r\n";
  }
  const std::unique_ptr<FileSystem> fs = platform::MakeRealFileSystem();
  const auto count = static_cast<int16_t>(state.range(0));
  for (auto _ : state) {
    FileWork work(*fs);
    benchmark::DoNotOptimize(AdjustLimits(work, path.string(), count, -16, 1));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::remove_all(directory);
}
BENCHMARK(BM_AdjustLimits)->Arg(20)->Arg(3000)->Arg(32767);

}  // namespace
}  // namespace hg::maintenance

BENCHMARK_MAIN();
