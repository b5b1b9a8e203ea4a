// ParseNumber and ToInt16 over arbitrary text: only Failure escapes, the ignored characters
// of the decimal form really are ignored, and every integer read back from its own text is
// the same integer.
#include <cstdint>
#include <optional>
#include <string>

#include "common/failure.h"
#include "common/number_text.h"
#include "fuzz/fuzz_support.h"

namespace {

using hg::fuzz::Check;

// The value of a text, or nothing when it fails.
std::optional<double> Parse(const std::string& text) {
  try {
    return hg::ParseNumber(text);
  } catch (const hg::Failure&) {
    return std::nullopt;
  }
}

bool IsIgnored(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsDecimalForm(const std::string& text) {
  for (char c : text) {
    if (!IsIgnored(c)) return c != '&';
  }
  return true;
}

void CheckRoundTrip(int16_t n) {
  Check(hg::ToInt16(hg::ParseNumber(hg::FormatNumber(n))) == n, "FormatNumber reads back");
  Check(hg::ToInt16(hg::ParseNumber(hg::FormatPrinted(n))) == n, "FormatPrinted reads back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<double> value = Parse(text);
  if (IsDecimalForm(text)) {
    std::string squeezed;
    for (char c : text) {
      if (!IsIgnored(c)) squeezed += c;
    }
    const std::optional<double> same = Parse(squeezed);
    Check(value.has_value() == same.has_value() && (!value || *value == *same),
          "blanks, tabs, CR and LF change nothing in the decimal form");
  }
  if (value) {
    try {
      const int16_t n = hg::ToInt16(*value);
      Check(*value - n <= 0.5 && n - *value <= 0.5, "ToInt16 rounds to a nearest integer");
      CheckRoundTrip(n);
    } catch (const hg::Failure&) {
      Check(*value < -32768.5 || *value >= 32767.5, "ToInt16 fails only outside the 16-bit range");
    }
  }
  if (size >= 2) CheckRoundTrip(static_cast<int16_t>(data[0] | (data[1] << 8)));
  return 0;
}
