// Micro-benchmark of the limits rewrite over LIMITS.OLD of a typical, a large board's and the
// largest size, with the K-byte words recomputed.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace hg::maintenance

BENCHMARK_MAIN();
