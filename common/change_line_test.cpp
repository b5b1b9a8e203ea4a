/*
 * Checks the change line in both directions: the text ChangeLine makes of the minutes, and the
 * minutes ReportedChange finds in a range line. The round trip feeds one into the other, so only
 * the literal texts of the first test would show a wording that changed in both.
 */
#include "common/change_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace hg {
namespace {

TEST(ChangeLine, SaysTheMinutesAddedOrTakenAway) {
  EXPECT_EQ(ChangeLine(24), " 24 Min. added to Limits.ctl");
  EXPECT_EQ(ChangeLine(-16), " 16 Min. subtracted from Limits.ctl");
  EXPECT_EQ(ChangeLine(0), "No Change to Limits.ctl");
  EXPECT_EQ(ChangeLine(-32768), " 32768 Min. subtracted from Limits.ctl");
}

TEST(ReportedChange, ReadsBackEveryChangeLineAsHourgateWritesIt) {
  // The ends of int16_t are included: 32768 is a valid magnitude only when subtracted.
  for (const int16_t change : {int16_t{-32768}, int16_t{-60}, int16_t{-16}, int16_t{-1}, int16_t{0},
                               int16_t{1}, int16_t{48}, int16_t{32767}}) {
    EXPECT_EQ(ReportedChange(ChangeLine(change) + " Using Range 48 "), change) << change;
    EXPECT_EQ(ReportedChange(ChangeLine(change) + " Using Range"), change) << change;
  }
}

TEST(ReportedChange, NothingForAnyOtherLine) {
  // An addition of 32768 is one past the largest int16_t, and 40000 is out of range even as a
  // subtraction.
  for (const char* line : {
           "",
           "the previous report",
           " 16 Min. added to Limits.ctl",  // no range words
           "16 Min. added to Limits.ctl Using Range 48 ",   // no sign position
           " 016 Min. added to Limits.ctl Using Range 48 ",  // not as a number is written
           "-16 Min. subtracted from Limits.ctl Using Range 48 ",
           " 32768 Min. added to Limits.ctl Using Range 48 ",
           " 40000 Min. subtracted from Limits.ctl Using Range 48 ",
           " 16 Min. added to LIMITS.CTL Using Range 48 ",
           "No change to Limits.ctl Using Range 48 ",
           " No Change to Limits.ctl Using Range 48 ",
           "Average use at 14:05:09 last Week was 8 calls per hour.",
       }) {
    EXPECT_EQ(ReportedChange(line), std::nullopt) << line;
  }
}

}  // namespace
}  // namespace hg
