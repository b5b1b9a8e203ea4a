// ReadLine and AtEnd over arbitrary bytes: the loop ends, no line holds a NUL or a byte 26,
// nothing beyond the first byte 26 is read, the walk over the file gives the same lines, the
// same bytes with CR LF or with LF alone as line ends read as the same lines, and lines
// written with WriteLine read back the same when they hold no CR, no LF, no byte 26 and no
// NUL.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/file_work.h"
#include "common/files.h"
#include "common/text_file.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/test_files.h"

namespace {

using hg::fuzz::Check;

void CheckArbitraryBytes(const std::string& bytes) {
  const std::vector<std::string> lines = hg::fuzz::ReadLines(hg::fuzz::WriteScratch("IN.TXT", bytes));
  const size_t data_end = bytes.find('\x1a');
  const std::string data = bytes.substr(0, data_end);
  size_t total = 0;
  for (const std::string& line : lines) {
    Check(line.find('\0') == std::string::npos, "no line holds a NUL");
    Check(line.find('\x1a') == std::string::npos, "no line holds a byte 26");
    total += line.size();
  }
  Check(total <= data.size(), "lines hold no more than the data before byte 26");
  Check(lines.empty() == data.empty(), "data gives at least one line, no data none");

  const std::string path = hg::fuzz::ScratchDirectory() + "IN.TXT";
  hg::FileWork work(hg::fuzz::RealFileSystem());
  hg::TextReader in = hg::test::ReadFile(work.files(), path);
  std::vector<std::string> walked;
  hg::WalkLines(in, [&](std::string_view line) {
    walked.emplace_back(line);
    return true;
  });
  in.Close();
  Check(walked == lines, "the walk over the file gives the lines that ReadLine reads one by one");
}

void CheckBothLineEndsReadAlike(const std::string& bytes) {
  const hg::fuzz::LineEndForms forms = hg::fuzz::BothLineEnds(bytes);
  Check(hg::fuzz::ReadLines(hg::fuzz::WriteScratch("LF.TXT", forms.lf)) ==
            hg::fuzz::ReadLines(hg::fuzz::WriteScratch("CRLF.TXT", forms.crlf)),
        "LF and CR LF line ends give the same lines");
}

void CheckWrittenLinesReadBack(const std::string& bytes) {
  // CR and LF split the input into lines, so that several lines and empty ones are tried.
  std::vector<std::string> lines(1);
  for (char c : bytes) {
    if (c == '\r' || c == '\n') {
      lines.emplace_back();
    } else if (c != '\x1a' && c != '\0') {
      lines.back() += c;
    }
  }
  const std::string path = hg::fuzz::ScratchDirectory() + "OUT.TXT";
  {
    hg::FileWork work(hg::fuzz::RealFileSystem());
    hg::TextWriter out = hg::test::ReplaceFile(work.files(), path);
    for (const std::string& line : lines) hg::WriteLine(out, {line});
    out.Commit();
  }
  Check(hg::fuzz::ReadLines(path) == lines, "written lines read back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    CheckArbitraryBytes(bytes);
    CheckBothLineEndsReadAlike(bytes);
    CheckWrittenLinesReadBack(bytes);
  } catch (const hg::Failure& failure) {
    Check(false, failure.what());
  }
  return 0;
}
