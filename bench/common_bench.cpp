// Micro-benchmarks of the common library's hot paths.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "common/control_file.h"
#include "common/file_work.h"
#include "common/files.h"
#include "common/number_text.h"
#include "common/platform.h"
#include "common/read_limits.h"
#include "common/text_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

namespace hg {
namespace {

void BM_ParseNumber(benchmark::State& state) {
  const std::string texts[] = {" 60", "  1600 ", "-32768", "1.5E3", "12abc", "&H1F"};
  for (auto _ : state) {
    for (const std::string& text : texts) benchmark::DoNotOptimize(ToInt16(ParseNumber(text)));
  }
  state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_ParseNumber);

// A limits file of 1 MiB whose lines end in `line_end`: CR LF as written, or LF as edited on
// Linux, read at every step by `read` under the program's `limits` for that file.
template <typename Read>
void ReadOneMegabyte(benchmark::State& state, const char* line_end, ReadLimits limits, Read read) {
  test::TempDir dir;
  std::string bytes;
  while (bytes.size() < (1 << 20)) bytes += std::string("10 30 100 200 400 800 1600 levelname") + line_end;
  dir.Write("LIMITS.OLD", bytes);
  const std::unique_ptr<FileSystem> fs = platform::MakeRealFileSystem();
  for (auto _ : state) {
    FileWork work(*fs);
    TextReader in = test::ReadFile(work.files(), dir / "LIMITS.OLD", limits);
    benchmark::DoNotOptimize(read(in));
    in.Close();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// Line by line, each line a string of its own, as HGSETUP copies LIMITS.CTL.
void BM_ReadLineOneMegabyte(benchmark::State& state, const char* line_end) {
  ReadOneMegabyte(state, line_end, kLimitsCtlLimits, [](TextReader& in) {
    size_t lines = 0;
    while (!AtEnd(in)) lines += ReadLine(in).size() > 0;
    return lines;
  });
}
BENCHMARK_CAPTURE(BM_ReadLineOneMegabyte, crlf, "\r\n");
BENCHMARK_CAPTURE(BM_ReadLineOneMegabyte, lf, "\n");

// The lines walked as views into the reader's buffer, as a run rewrites LIMITS.OLD.
void BM_WalkLinesOneMegabyte(benchmark::State& state, const char* line_end) {
  ReadOneMegabyte(state, line_end, kLimitsOldLimits, [](TextReader& in) {
    size_t bytes = 0;
    WalkLines(in, [&bytes](std::string_view line) {
      bytes += line.size();
      return true;
    });
    return bytes;
  });
}
BENCHMARK_CAPTURE(BM_WalkLinesOneMegabyte, crlf, "\r\n");
BENCHMARK_CAPTURE(BM_WalkLinesOneMegabyte, lf, "\n");

void BM_ReadControlValues(benchmark::State& state) {
  test::TempDir dir;
  dir.Write("HOURGATE.CTL", " 1 \r\n 2 \r\n 0 \r\n 1 \r\n 12 \r\n 25 \r\n 0 \r\n 0 \r\n");
  const std::unique_ptr<FileSystem> fs = platform::MakeRealFileSystem();
  for (auto _ : state) {
    FileWork work(*fs);
    TextReader in = test::ReadFile(work.files(), dir / "HOURGATE.CTL", kControlLimits);
    benchmark::DoNotOptimize(ReadControlValues(in));
    in.Close();
  }
}
BENCHMARK(BM_ReadControlValues);

}  // namespace
}  // namespace hg

BENCHMARK_MAIN();
