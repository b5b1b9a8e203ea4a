#include "common/console.h"

#include <gtest/gtest.h>

#include <string>

#include "common/failure.h"
#include "tests/support/recording_console.h"

namespace hg {
namespace {

// A piece that does not fit starts a new line.
TEST(ConsoleTest, PieceThatDoesNotFit) {
  test::RecordingConsole console;
  const std::string text76(76, '1');
  WriteLine(console, {"FROM:", text76});
  WriteLine(console, {"FROM:", std::string(75, '2')});
  WriteLine(console, {std::string(100, '3')});
  WriteLine(console, {"ab", int16_t{-5}});
  WriteLine(console, {});
  EXPECT_EQ(console.transcript(), "FROM:\n" + text76 + "\nFROM:" + std::string(75, '2') + "\n" +
                                      std::string(100, '3') + "\nab-5 \n\n");
}

// An integer piece counts its trailing blank.
TEST(ConsoleTest, IntegerPieceWidth) {
  test::RecordingConsole console;
  WriteLine(console, {std::string(76, 'x'), int16_t{123}});  // " 123 " needs 5 columns
  WriteLine(console, {std::string(75, 'x'), int16_t{123}});
  EXPECT_EQ(console.transcript(), std::string(76, 'x') + "\n 123 \n" + std::string(75, 'x') + " 123 \n");
}

// The column wraps at the screen width, and a clear homes it.
TEST(ConsoleTest, WrapAndClear) {
  test::RecordingConsole console;
  console.Write(std::string(85, 'a'));
  EXPECT_EQ(console.column(), 5);
  ClearScreen(console);
  EXPECT_EQ(console.column(), 0);
  EXPECT_EQ(console.transcript(), std::string(85, 'a') + test::kClear);
}

// A line alone ends an open line first.
TEST(ConsoleTest, LineAlone) {
  test::RecordingConsole console;
  WriteLineAlone(console, "first");
  console.Write("PROMPT ");
  WriteLineAlone(console, "second");
  EXPECT_EQ(console.transcript(), "first\nPROMPT \nsecond\n");
}

TEST(AskTextTest, Answers) {
  struct Case {
    const char* typed;
    const char* answer;
  };
  const Case cases[] = {{"C:\\RA", "C:\\RA"}, {"  C:\\RA  ", "C:\\RA"}, {"", ""},
                        {"1 2", "1 2"},       {"\"A,B\"", "A,B"},       {"   ", ""},
                        {"\t x", "x"},        {"\"open", "open"},       {"\" q \"  ", " q "}};
  for (const Case& c : cases) {
    test::RecordingConsole console({c.typed});
    EXPECT_EQ(AskText(console, "? "), c.answer) << c.typed;
    EXPECT_EQ(console.transcript(), std::string("? ") + c.typed + "\n");
    EXPECT_EQ(console.column(), 0);
  }
}

// More than one field is refused and asked again.
TEST(AskTextTest, MoreThanOneField) {
  test::RecordingConsole console({"1,2", "\"a\"b", "ok"});
  EXPECT_EQ(AskText(console, "SELECT : "), "ok");
  EXPECT_EQ(console.transcript(),
            "SELECT : 1,2\n\nRedo from start\nSELECT : \"a\"b\n\nRedo from start\nSELECT : ok\n");
}

// Ended input fails.
TEST(AskTextTest, EndedInput) {
  test::RecordingConsole console;
  EXPECT_THROW(AskText(console, "PATH "), Failure);
  EXPECT_EQ(console.transcript(), "PATH ");
}

}  // namespace
}  // namespace hg
