#include "common/change_line.h"

#include <cstdint>

#include "common/number_text.h"

namespace hg {

namespace {

constexpr std::string_view kAdded = " Min. added to ";
constexpr std::string_view kSubtracted = " Min. subtracted from ";
constexpr std::string_view kNoChange = "No Change to ";
constexpr std::string_view kLimitsCtl = "Limits.ctl";

// The digits after the sign position's blank, as a number of up to six digits; 0 for none.
int32_t LeadingMagnitude(std::string_view line) {
  int32_t magnitude = 0;
  for (size_t i = 1; i < line.size() && i <= 6 && line[i] >= '0' && line[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (line[i] - '0');
  }
  return magnitude;
}

bool BeginsRangeLine(std::string_view line, int16_t change) {
  const std::string expected = ChangeLine(change) + std::string(kUsingRange);
  return line.starts_with(expected);
}

}  // namespace

std::string ChangeLine(int16_t change) {
  if (change < 0) {
    // The magnitude with a blank in the sign position; -32768 has no 16-bit magnitude.
    std::string magnitude = FormatNumber(change);
    magnitude[0] = ' ';
    return magnitude.append(kSubtracted).append(kLimitsCtl);
  }
  if (change == 0) return std::string(kNoChange).append(kLimitsCtl);
  return FormatNumber(change).append(kAdded).append(kLimitsCtl);
}

// The one change whose line could begin so is made again and compared whole, so that only
// a line as HOURGATE writes it, digit for digit, gives a change.
std::optional<int16_t> ReportedChange(std::string_view range_line) {
  if (BeginsRangeLine(range_line, 0)) return int16_t{0};
  const int32_t magnitude = LeadingMagnitude(range_line);
  if (magnitude >= 1 && magnitude <= 32767 && BeginsRangeLine(range_line, static_cast<int16_t>(magnitude))) {
    return static_cast<int16_t>(magnitude);
  }
  if (magnitude >= 1 && magnitude <= 32768 && BeginsRangeLine(range_line, static_cast<int16_t>(-magnitude))) {
    return static_cast<int16_t>(-magnitude);
  }
  return std::nullopt;
}

}  // namespace hg
