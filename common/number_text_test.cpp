/*
 * Pins the conversions between integers and number texts, in both directions and at the edges of
 * their ranges. Most tests walk a table of cases and stream the failing input, so a new edge case
 * is usually one more row. Accepted and refused texts go through both ParseNumber and NumberIn,
 * which must agree on what is a value. The last test joins the two directions by parsing back what
 * the formatters write for the whole 16-bit range.
 */
#include "common/number_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/failure.h"

namespace hg {
namespace {

TEST(FormatNumberTest, SignPositionDigitsAndPrintedBlank) {
  struct Case {
    int16_t value;
    const char* printed;
    const char* number;
  };
  const Case cases[] = {{0, " 0 ", " 0"},         {5, " 5 ", " 5"},
                        {40, " 40 ", " 40"},      {-5, "-5 ", "-5"},
                        {32767, " 32767 ", " 32767"}, {-32768, "-32768 ", "-32768"}};
  for (const Case& c : cases) {
    EXPECT_EQ(FormatPrinted(c.value), c.printed) << c.value;
    EXPECT_EQ(FormatNumber(c.value), c.number) << c.value;
  }
}

// Every count of digits, up to the widest product.
TEST(AppendNumberTest, EveryCountOfDigits) {
  struct Case {
    int32_t value;
    const char* text;
  };
  // INT32_MIN has no positive counterpart in 32 bits, so its magnitude must be taken in a wider
  // type; its text also fills the digit buffer exactly, a sign and ten digits.
  const Case cases[] = {{9, " 9"},
                        {10, " 10"},
                        {99, " 99"},
                        {100, " 100"},
                        {-1048576, "-1048576"},
                        {9999999, " 9999999"},
                        {10000000, " 10000000"},
                        {999999999, " 999999999"},
                        {1000000000, " 1000000000"},
                        {INT32_MAX, " 2147483647"},
                        {INT32_MIN, "-2147483648"}};
  for (const Case& c : cases) {
    // Starting from a non-empty text shows that the number is added behind what is there, not
    // written over it.
    std::string text = "x";
    AppendNumber(text, c.value);
    EXPECT_EQ(text, std::string("x") + c.text) << c.value;
  }
}

TEST(ParseNumberTest, Values) {
  struct Case {
    const char* text;
    double value;
  };
  // "&18" stops at the 8, which is no octal digit, and gives 1. "&H 1F" gives 0 because a blank
  // ends an & form, while "1 2 . 5" skips its blanks. "1e-400" underflows to 0 without a fault;
  // only an infinity is one.
  const Case cases[] = {
      {"60", 60},        {"07", 7},          {" 6 0 ", 60},     {"-5", -5},
      {"12abc", 12},     {"1.5", 1.5},       {"2E3", 2000},     {"abc", 0},
      {"", 0},           {"&H1F", 31},       {"&h1f", 31},      {"&O17", 15},
      {"&17", 15},       {"&H 1F", 0},       {"&18", 1},        {"\t1\r\n2", 12},
      {"+7", 7},         {"2D2", 200},       {"2e-1", 0.2},     {".5", 0.5},
      {"5.", 5},         {"1.2.3", 1.2},     {"12#", 12},       {"12!", 12},
      {"12%", 12},       {"12&", 12},        {"1.5#", 1.5},     {"1 2 . 5", 12.5},
      {"2E", 2},         {"-", 0},           {"x2", 0},         {"1 LF", 1},
      {"1e-400", 0},     {"000000000000000000000000123", 123},
      {"123456789012345678", 123456789012345678.0}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ParseNumber(c.text), c.value) << c.text;
    const std::optional<double> value = NumberIn(c.text);
    // Has to be an ASSERT: the next line dereferences the optional.
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
  }
}

// Whether a digit was read: in the whole part or the fraction, or after an & form's mark.
TEST(ReadsDigitTest, DigitRead) {
  struct Case {
    const char* text;
    bool digit;
  };
  // ".E5" has a point, so its exponent is read, but the 5 there does not count as a digit of the
  // number.
  const Case cases[] = {
      {"", false},    {"  ", false},   {"abc", false}, {"-", false},  {"+", false},   {".", false},
      {"E5", false},  {".E5", false},  {"&", false},   {"&H", false}, {"&O", false},  {"&H 1F", false},
      {"&8", false},  {"x2", false},   {"0", true},    {".0", true},  {"-0", true},   {"0.", true},
      {"&H1", true},  {"&0", true},    {"&o7", true},  {"1e", true},  {" 6 0 ", true}, {"2x", true},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadsDigit(c.text), c.digit) << c.text;
}

TEST(ParseNumberTest, Failures) {
  // 300 hexadecimal F digits make 1200 bits, more than a double's exponent can reach, so the sum
  // becomes infinite.
  const std::string cases[] = {"1.5%", "1E2%", "40000%", "-32769%", "1.5&", "1E2&",
                               "1E400", "&H" + std::string(300, 'F'), "&H10000%"};
  for (const std::string& text : cases) {
    EXPECT_THROW(ParseNumber(text), Failure) << text;
    EXPECT_FALSE(NumberIn(text).has_value()) << text;
  }
}

// A mark on a whole number within range is accepted.
TEST(ParseNumberTest, MarkOnAWholeNumber) {
  // The sign is applied before the range check of %, so -32768 passes although 32768 would not.
  EXPECT_DOUBLE_EQ(ParseNumber("-32768%"), -32768);
  EXPECT_DOUBLE_EQ(ParseNumber("&HFF%"), 255);
}

// A whole number is all of the text read as one number, with a digit.
TEST(IsWholeNumberTest, FormsOfANumber) {
  // Only the form counts: "1.5%" and "1e400" pass here although ParseNumber throws on both.
  for (const char* text : {"30", "+5", "-5", "30.0", "30.", ".5", "3e1", "3E+1", "3d-1", "&H1E", "&h1e", "&O36",
                           "&36", "30%", "30#", "30!", "30&", "&H1E%", "1.5%", "1e400", "\n3\r0"}) {
    EXPECT_TRUE(IsWholeNumber(text)) << text;
  }
  for (const char* text : {"", "3O", "abc", "x60", "60x", "1e", "1e+", "&H", "&O", "&", "&8", "--5", "-", ".", "+.",
                           "E5", "30%%", "3 0x", "&H1 ", "1.2.3", "30%5"}) {
    EXPECT_FALSE(IsWholeNumber(text)) << text;
  }
}

// ToInt16 rounds half to even and fails outside the range.
TEST(ToInt16Test, RoundingAndRange) {
  struct Case {
    double value;
    int expected;  // 99999 marks a failure
  };
  // -32768.5 lies halfway between -32769 and -32768 and goes to the even -32768, which fits;
  // 32767.5 goes to the even 32768, which does not.
  const Case cases[] = {{1.5, 2},          {2.5, 2},          {3.5, 4},
                        {-2.5, -2},        {32767.4, 32767},  {32767.5, 99999},
                        {-32768.5, -32768}, {-32768.6, 99999}, {-0.4, 0},
                        {4.6, 5},          {0.5, 0},          {-1.5, -2},
                        {1e300, 99999}};
  for (const Case& c : cases) {
    if (c.expected == 99999) {
      EXPECT_THROW(ToInt16(c.value), Failure) << c.value;
    } else {
      EXPECT_EQ(ToInt16(c.value), c.expected) << c.value;
    }
  }
}

// Every formatted integer reads back.
TEST(ParseNumberTest, EveryFormattedInteger) {
  // The counter is wider than 16 bits because an int16_t could never exceed 32767 and end the
  // loop.
  for (int value = -32768; value <= 32767; ++value) {
    const auto n = static_cast<int16_t>(value);
    ASSERT_EQ(ToInt16(ParseNumber(FormatNumber(n))), n);
    ASSERT_EQ(ToInt16(ParseNumber(FormatPrinted(n))), n);
  }
}

}  // namespace
}  // namespace hg
