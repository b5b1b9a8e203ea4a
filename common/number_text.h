// Number texts as every file and screen of the system writes and reads them. A number text
// begins with its sign position: a blank for zero and positive values, a hyphen-minus for
// negative ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace hg {

// Sign position, digits, one trailing blank: the form of an integer written as a line item.
std::string FormatPrinted(int16_t value);

// Sign position and digits.
std::string FormatNumber(int16_t value);

// Appends the text of FormatNumber to `text`, for the lines of a large LIMITS.OLD: no
// allocation of its own. The wider integer is for products of 16-bit values.
void AppendNumber(std::string& text, int32_t value);

// Reads a number from text. Blanks, tabs, CR and LF are ignored anywhere, except in the
// &H (hexadecimal), &O and & (octal) forms. Text that holds no number gives 0; whatever
// cannot continue the number is ignored. Throws Failure for a value beyond a double and for a
// misplaced type mark (% after a fraction, an exponent or a value outside 16 bits; & after a
// fraction or an exponent).
double ParseNumber(std::string_view text);
// The value ParseNumber reads, or nothing where it fails: for a reader to whom such a text is
// simply not a value.
std::optional<double> NumberIn(std::string_view text);

// Whether ParseNumber reads the whole text as one number with at least one digit: an
// optional sign, digits with at most one point, an exponent letter only with digits after
// it, and at most one type mark to end it; or an & form with a digit after its mark. "30",
// "+5", "3e1", "&H1E" and "30%" are; "3O", "1e", "&H", "--5" and "" are not. Never fails:
// ParseNumber may still fail on such a text, for its size or its type mark.
bool IsWholeNumber(std::string_view text);

// Whether ParseNumber meets a digit in the text: in the whole part or the fraction, or after
// the mark of an & form. "", "abc", "-", ".", "E5", "&" and "&H" have none; "0", ".0", "2x"
// and "&H1" have one. Never fails.
bool ReadsDigit(std::string_view text);

// Rounds to the nearest integer, halves to even; throws Failure outside -32768..32767.
int16_t ToInt16(double value);
// Whether ToInt16 takes the value, and the reason it gives when not ("40000 is beyond
// -32768..32767"), for a caller that names where the value stood.
bool FitsInt16(double value);
std::string BeyondInt16(double value);

}  // namespace hg
