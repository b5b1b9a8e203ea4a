#include "common/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/failure.h"

namespace hg {

namespace {

std::string SignPosition(bool negative) { return negative ? "-" : " "; }

bool IsIgnored(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool InIntegerRange(double value) { return value >= -32768.0 && value <= 32767.0; }

// Walks a text while passing over the characters the decimal form ignores.
class DecimalScanner {
 public:
  explicit DecimalScanner(std::string_view text) : text_(text) {}
  char Peek() {
    while (pos_ < text_.size() && IsIgnored(text_[pos_])) ++pos_;
    return pos_ < text_.size() ? text_[pos_] : '\0';
  }
  void Next() { ++pos_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// A type mark directly after a number: % must follow a whole number within 16 bits, & a
// whole number written without point or exponent; # and ! are always accepted.
void CheckTypeMark(char mark, bool fraction_or_exponent, double value) {
  if (mark == '%' && (fraction_or_exponent || !InIntegerRange(value))) Fail("misplaced type mark %");
  if (mark == '&' && fraction_or_exponent) Fail("misplaced type mark &");
}

double RequireFinite(double value) {
  if (std::isinf(value)) Fail("number beyond the range of a double");
  return value;
}

double DigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  return Upper(c) - 'A' + 10;
}

bool IsDigitOfBase(char c, int base) {
  if (base == 8) return c >= '0' && c <= '7';
  return IsDigit(c) || (Upper(c) >= 'A' && Upper(c) <= 'F');
}

// The &H, &O and & forms; `text` starts after the ampersand. Blanks are not ignored here.
double ParseBasedNumber(std::string_view text) {
  size_t pos = 0;
  int base = 8;
  if (pos < text.size() && Upper(text[pos]) == 'H') {
    base = 16;
    ++pos;
  } else if (pos < text.size() && Upper(text[pos]) == 'O') {
    ++pos;
  }
  double value = 0;
  for (; pos < text.size() && IsDigitOfBase(text[pos], base); ++pos) {
    value = value * base + DigitValue(text[pos]);
  }
  RequireFinite(value);
  if (pos < text.size()) CheckTypeMark(text[pos], false, value);
  return value;
}

// Decimal exponents beyond this already overflow or underflow any double; saturating keeps
// the arithmetic in range for absurdly long exponent texts.
constexpr long kExponentLimit = 1000000;

}  // namespace

std::string FormatNumber(int16_t value) {
  const int32_t wide = value;
  return SignPosition(wide < 0) + std::to_string(wide < 0 ? -wide : wide);
}

std::string FormatPrinted(int16_t value) { return FormatNumber(value) + " "; }

std::string FormatSingle(float value) {
  const double v = value;
  const std::string sign = SignPosition(v < 0);
  const double magnitude = std::fabs(v);
  if (!std::isfinite(magnitude)) return sign + (std::isnan(magnitude) ? "NAN" : "INF");
  if (magnitude < 1e7 && magnitude == std::floor(magnitude)) {
    return sign + std::to_string(static_cast<long long>(magnitude));
  }
  // Seven significant digits as d.dddddde+XX, then laid out without trailing zeros.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6e", magnitude);
  std::string digits = std::string(1, buffer[0]) + std::string(buffer + 2, 6);
  const int exponent = std::atoi(buffer + 9);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (exponent >= 7 || exponent < -7) {
    std::string text = digits.substr(0, 1);
    if (digits.size() > 1) text.append(".").append(digits, 1);
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return sign + text + tail;
  }
  if (exponent < 0) return sign + "." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  const size_t whole = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= whole) return sign + digits + std::string(whole - digits.size(), '0');
  return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

double ParseNumber(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && IsIgnored(text[start])) ++start;
  if (start < text.size() && text[start] == '&') return ParseBasedNumber(text.substr(start + 1));

  DecimalScanner scan(text);
  bool negative = false;
  if (scan.Peek() == '+' || scan.Peek() == '-') {
    negative = scan.Peek() == '-';
    scan.Next();
  }
  std::string digits;  // significant digits, leading zeros dropped
  long scale = 0;      // power of ten that the digits are to be multiplied by
  bool seen_mantissa = false;
  bool fraction = false;
  for (char c = scan.Peek(); IsDigit(c) || (c == '.' && !fraction); c = scan.Peek()) {
    seen_mantissa = true;
    if (c == '.') {
      fraction = true;
    } else {
      if (!digits.empty() || c != '0') digits += c;
      if (fraction) --scale;
    }
    scan.Next();
  }
  if (!seen_mantissa) return 0.0;

  bool exponent_written = false;
  const char letter = Upper(scan.Peek());
  if (letter == 'E' || letter == 'D') {
    exponent_written = true;
    scan.Next();
    bool exponent_negative = false;
    if (scan.Peek() == '+' || scan.Peek() == '-') {
      exponent_negative = scan.Peek() == '-';
      scan.Next();
    }
    long exponent = 0;
    for (char c = scan.Peek(); IsDigit(c); c = scan.Peek()) {
      if (exponent < kExponentLimit) exponent = exponent * 10 + (c - '0');
      scan.Next();
    }
    scale += exponent_negative ? -exponent : exponent;
  }

  double value = 0.0;
  if (!digits.empty()) {
    // The digits and a power of ten, without a decimal point, so no locale enters.
    const std::string written = digits + "e" + std::to_string(scale);
    value = RequireFinite(std::strtod(written.c_str(), nullptr));
  }
  if (negative) value = -value;
  CheckTypeMark(scan.Peek(), fraction || exponent_written, value);
  return value;
}

int16_t ToInt16(double value) {
  double whole = std::floor(value);
  const double rest = value - whole;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  if (!(whole >= -32768.0 && whole <= 32767.0)) Fail("number outside the 16-bit range");
  return static_cast<int16_t>(whole);
}

}  // namespace hg
