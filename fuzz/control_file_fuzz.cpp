// ReadControlValues over arbitrary bytes: only Failure escapes, the same bytes with CR LF or
// with LF alone as line ends read as the same values (or both fail), and values that were
// read are saved as eight printed lines that read back the same.
#include <cstdint>
#include <optional>
#include <string>

#include "common/control_file.h"
#include "common/failure.h"
#include "common/file_work.h"
#include "common/files.h"
#include "common/number_text.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/test_files.h"

namespace {

using hg::fuzz::Check;

hg::ControlSettings ReadFrom(const std::string& path) {
  hg::FileWork work(hg::fuzz::RealFileSystem());
  hg::TextReader in = hg::test::ReadFile(work.files(), path, hg::kControlLimits);
  const hg::ControlSettings settings = hg::ReadControlValues(in);
  in.Close();
  return settings;
}

std::optional<hg::ControlSettings> ReadOrNothing(const std::string& path) {
  try {
    return ReadFrom(path);
  } catch (const hg::Failure&) {
    return std::nullopt;
  }
}

void CheckBothLineEndsReadAlike(const std::string& bytes) {
  const hg::fuzz::LineEndForms forms = hg::fuzz::BothLineEnds(bytes);
  Check(ReadOrNothing(hg::fuzz::WriteScratch("LF.CTL", forms.lf)) ==
            ReadOrNothing(hg::fuzz::WriteScratch("CRLF.CTL", forms.crlf)),
        "LF and CR LF line ends give the same values");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckBothLineEndsReadAlike(bytes);
  hg::ControlSettings settings;
  try {
    settings = ReadFrom(hg::fuzz::WriteScratch("HOURGATE.CTL", bytes));
  } catch (const hg::Failure&) {
    return 0;
  }
  const std::string path = hg::fuzz::ScratchDirectory() + "SAVED.CTL";
  try {
    hg::FileWork work(hg::fuzz::RealFileSystem());
    hg::TextWriter out = hg::test::ReplaceFile(work.files(), path);
    hg::WriteControlValues(out, settings);
    out.Commit();
    Check(ReadFrom(path) == settings, "saved values read back the same");
    std::string expected;
    for (int16_t value : {settings.period, settings.range, settings.kbyteSwitch, settings.deleteSwitch,
                          settings.lastMonth, settings.lastDay, settings.lastHour, settings.periodIndex}) {
      expected += hg::FormatPrinted(value) + "\r\n";
    }
    Check(hg::fuzz::ReadWhole(path) == expected, "the saved file is eight printed lines");
  } catch (const hg::Failure& failure) {
    Check(false, failure.what());
  }
  return 0;
}
