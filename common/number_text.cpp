#include "common/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>

#include "common/failure.h"

namespace hg {

namespace {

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
  // Whether nothing but ignored characters is left.
  bool AtEnd() {
    Peek();
    return pos_ == text_.size();
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// What keeps a number read from being a value.
enum class NumberFault { kNone, kBeyondDouble, kMisplacedPercent, kMisplacedAmpersand };

std::string_view ReasonOf(NumberFault fault) {
  switch (fault) {
    case NumberFault::kBeyondDouble:
      return "number beyond the range of a double";
    case NumberFault::kMisplacedPercent:
      return "misplaced type mark %";
    case NumberFault::kMisplacedAmpersand:
      return "misplaced type mark &";
    case NumberFault::kNone:
      break;
  }
  return {};
}

struct NumberReading {
  double value = 0;
  NumberFault fault = NumberFault::kNone;
};

// A type mark directly after a number: % must follow a whole number within 16 bits, & a
// whole number written without point or exponent; # and ! are always accepted.
NumberFault TypeMarkFault(char mark, bool fraction_or_exponent, double value) {
  if (mark == '%' && (fraction_or_exponent || !InIntegerRange(value))) return NumberFault::kMisplacedPercent;
  if (mark == '&' && fraction_or_exponent) return NumberFault::kMisplacedAmpersand;
  return NumberFault::kNone;
}

double DigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  return Upper(c) - 'A' + 10;
}

bool IsDigitOfBase(char c, int base) {
  if (base == 8) return c >= '0' && c <= '7';
  return IsDigit(c) || (Upper(c) >= 'A' && Upper(c) <= 'F');
}

bool IsTypeMark(char c) { return c == '#' || c == '!' || c == '%' || c == '&'; }

// An &H, &O or & form as the conversion reads it.
struct BasedReading {
  double value = 0;
  bool digit = false;  // a digit of the base after the mark
  size_t end = 0;      // where the digits end
};

// `text` starts after the ampersand. Blanks are not ignored here.
BasedReading ReadBasedNumber(std::string_view text) {
  size_t pos = 0;
  int base = 8;
  if (pos < text.size() && Upper(text[pos]) == 'H') {
    base = 16;
    ++pos;
  } else if (pos < text.size() && Upper(text[pos]) == 'O') {
    ++pos;
  }
  BasedReading reading;
  for (; pos < text.size() && IsDigitOfBase(text[pos], base); ++pos) {
    reading.value = reading.value * base + DigitValue(text[pos]);
    reading.digit = true;
  }
  reading.end = pos;
  return reading;
}

NumberReading ReadBasedValue(std::string_view text) {
  const BasedReading reading = ReadBasedNumber(text);
  if (std::isinf(reading.value)) return {reading.value, NumberFault::kBeyondDouble};
  if (reading.end == text.size()) return {reading.value};
  return {reading.value, TypeMarkFault(text[reading.end], false, reading.value)};
}

// The decimal form as the conversion reads it, up to the character that cannot continue it.
struct DecimalReading {
  bool negative = false;
  std::string digits;  // significant digits, leading zeros dropped
  long scale = 0;      // power of ten that the digits are to be multiplied by
  bool mantissa = false;       // a digit or a point read
  bool digit = false;          // a digit read before the exponent
  bool fraction = false;       // a point read
  bool exponent = false;       // an exponent letter read
  bool exponentDigit = false;  // a digit read after it
};

// Decimal exponents beyond this already overflow or underflow any double; saturating keeps
// the arithmetic in range for absurdly long exponent texts.
constexpr long kExponentLimit = 1000000;

void ReadExponent(DecimalScanner& scan, DecimalReading& reading) {
  const char letter = Upper(scan.Peek());
  if (letter != 'E' && letter != 'D') return;
  reading.exponent = true;
  scan.Next();
  bool negative = false;
  if (scan.Peek() == '+' || scan.Peek() == '-') {
    negative = scan.Peek() == '-';
    scan.Next();
  }
  long exponent = 0;
  for (char c = scan.Peek(); IsDigit(c); c = scan.Peek()) {
    reading.exponentDigit = true;
    if (exponent < kExponentLimit) exponent = exponent * 10 + (c - '0');
    scan.Next();
  }
  reading.scale += negative ? -exponent : exponent;
}

// Leaves `scan` at the character after the number; a text with neither digit nor point
// has no exponent read.
DecimalReading ReadDecimal(DecimalScanner& scan) {
  DecimalReading reading;
  if (scan.Peek() == '+' || scan.Peek() == '-') {
    reading.negative = scan.Peek() == '-';
    scan.Next();
  }
  for (char c = scan.Peek(); IsDigit(c) || (c == '.' && !reading.fraction); c = scan.Peek()) {
    reading.mantissa = true;
    if (c == '.') {
      reading.fraction = true;
    } else {
      reading.digit = true;
      if (!reading.digits.empty() || c != '0') reading.digits += c;
      if (reading.fraction) --reading.scale;
    }
    scan.Next();
  }
  if (reading.mantissa) ReadExponent(scan, reading);
  return reading;
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The double nearest to digits x 10^scale. Up to 15 digits and a power of ten that a double
// holds exactly, one correctly rounded multiplication or division gives it; otherwise the
// C library's conversion does, from a text without a decimal point, so no locale enters.
// Only that conversion can give an infinity.
double DecimalValue(const std::string& digits, long scale) {
  if (digits.empty()) return 0.0;
  if (digits.size() <= 15 && scale >= -22 && scale <= 22) {
    double whole = 0;
    for (char c : digits) whole = whole * 10 + (c - '0');
    const double power = kExactPowersOfTen[scale < 0 ? -scale : scale];
    return scale < 0 ? whole / power : whole * power;
  }
  const std::string written = digits + "e" + std::to_string(scale);
  return std::strtod(written.c_str(), nullptr);
}

size_t SkipIgnored(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && IsIgnored(text[start])) ++start;
  return start;
}

}  // namespace

void AppendNumber(std::string& text, int32_t value) {
  const bool negative = value < 0;
  const auto magnitude = static_cast<uint32_t>(negative ? -int64_t{value} : value);
  // The sign position and every digit of the widest magnitude, that of -2147483648.
  char digits[1 + std::numeric_limits<uint32_t>::digits10 + 1];
  static_assert(sizeof digits == std::size("-2147483648") - 1);
  digits[0] = negative ? '-' : ' ';
  const char* const end = std::to_chars(digits + 1, std::end(digits), magnitude).ptr;
  text.append(digits, static_cast<size_t>(end - digits));
}

std::string FormatNumber(int16_t value) {
  std::string text;
  AppendNumber(text, value);
  return text;
}

std::string FormatPrinted(int16_t value) { return FormatNumber(value) += ' '; }

namespace {

NumberReading ReadValue(std::string_view text) {
  const size_t start = SkipIgnored(text);
  if (start < text.size() && text[start] == '&') return ReadBasedValue(text.substr(start + 1));
  DecimalScanner scan(text);
  const DecimalReading reading = ReadDecimal(scan);
  if (!reading.mantissa) return {};
  double value = DecimalValue(reading.digits, reading.scale);
  if (std::isinf(value)) return {value, NumberFault::kBeyondDouble};
  if (reading.negative) value = -value;
  return {value, TypeMarkFault(scan.Peek(), reading.fraction || reading.exponent, value)};
}

}  // namespace

double ParseNumber(std::string_view text) {
  const NumberReading reading = ReadValue(text);
  if (reading.fault != NumberFault::kNone) Fail(std::string(ReasonOf(reading.fault)));
  return reading.value;
}

std::optional<double> NumberIn(std::string_view text) {
  const NumberReading reading = ReadValue(text);
  if (reading.fault != NumberFault::kNone) return std::nullopt;
  return reading.value;
}

bool IsWholeNumber(std::string_view text) {
  const size_t start = SkipIgnored(text);
  if (start < text.size() && text[start] == '&') {
    const std::string_view digits = text.substr(start + 1);
    const BasedReading reading = ReadBasedNumber(digits);
    const size_t rest = digits.size() - reading.end;
    return reading.digit && (rest == 0 || (rest == 1 && IsTypeMark(digits.back())));
  }
  DecimalScanner scan(text);
  const DecimalReading reading = ReadDecimal(scan);
  if (!reading.digit || (reading.exponent && !reading.exponentDigit)) return false;
  if (IsTypeMark(scan.Peek())) scan.Next();
  return scan.AtEnd();
}

bool ReadsDigit(std::string_view text) {
  const size_t start = SkipIgnored(text);
  if (start < text.size() && text[start] == '&') return ReadBasedNumber(text.substr(start + 1)).digit;
  DecimalScanner scan(text);
  return ReadDecimal(scan).digit;
}

namespace {

double RoundHalfToEven(double value) {
  double whole = std::floor(value);
  const double rest = value - whole;
  const bool odd = std::floor(whole / 2.0) * 2.0 != whole;
  if (rest > 0.5 || (rest == 0.5 && odd)) whole += 1.0;
  return whole;
}

}  // namespace

bool FitsInt16(double value) {
  const double whole = RoundHalfToEven(value);
  return whole >= -32768.0 && whole <= 32767.0;
}

std::string BeyondInt16(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return std::string(text) + " is beyond -32768..32767";
}

int16_t ToInt16(double value) {
  if (!FitsInt16(value)) Fail(BeyondInt16(value));
  return static_cast<int16_t>(RoundHalfToEven(value));
}

}  // namespace hg
