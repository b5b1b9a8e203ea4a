/*
 * Checks the choice of request on its own through InfoRequestOf, then the exact text that
 * ShowRequestedInfo writes to a RecordingConsole. Expectations that depend on the platform are
 * picked from its directory separator, so the same cases run on Windows and elsewhere. The tests
 * share no state.
 */
#include "common/program_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/platform.h"
#include "tests/support/recording_console.h"

namespace hg {
namespace {

using Arguments = std::vector<std::string>;

TEST(ProgramInfoTest, OnlyTheFirstArgumentAsksForHelpOrVersion) {
  // "/?" is Windows' own help switch, where paths are written with backslashes; elsewhere it
  // is an argument like any other.
  const InfoRequest slash_question =
      platform::kDirectorySeparator == '\\' ? InfoRequest::kHelp : InfoRequest::kNone;
  struct Case {
    Arguments arguments;
    InfoRequest request;
  };
  // Order decides when two switches are given: "-h" before "--version" gives kHelp, the reverse
  // pair with "--help" gives kVersion.
  const Case cases[] = {
      {{}, InfoRequest::kNone},
      {{"--help"}, InfoRequest::kHelp},
      {{"-h", "--version"}, InfoRequest::kHelp},
      {{"--version", "--help"}, InfoRequest::kVersion},
      {{"/?"}, slash_question},
      {{"-R"}, InfoRequest::kNone},
      {{"node1", "--help"}, InfoRequest::kNone},
      {{"--HELP"}, InfoRequest::kNone},
      {{"-help"}, InfoRequest::kNone},
      {{"--help=1"}, InfoRequest::kNone},
      {{"-V"}, InfoRequest::kNone},
      {{""}, InfoRequest::kNone},
  };
  for (const Case& c : cases) {
    // The printed arguments tell which row failed.
    EXPECT_EQ(InfoRequestOf(c.arguments), c.request) << ::testing::PrintToString(c.arguments);
  }
}

TEST(ProgramInfoTest, TheManualLineNamesThePageOrOnWindowsTheTextBesideTheProgram) {
  // Windows has no man: its package puts each manual as text beside the program.
  const bool windows = platform::kDirectorySeparator == '\\';
  EXPECT_EQ(ManualLine("prog"), windows ? "The manual: prog.txt beside prog.exe" : "The manual page: man prog");
}

TEST(ProgramInfoTest, ShowsTheUsageOrTheVersionAndLicenceOrNothing) {
  const std::string_view usage[] = {"Usage: prog", ""};
  RecordingConsole help;
  EXPECT_TRUE(ShowRequestedInfo(help, {"-h"}, "prog", usage));
  // The empty usage entry becomes the second newline, and calling ManualLine keeps this
  // expectation right on each platform.
  EXPECT_EQ(help.transcript(), "Usage: prog\n\n" + ManualLine("prog") + "\n");

  RecordingConsole version;
  EXPECT_TRUE(ShowRequestedInfo(version, {"--version", "x"}, "prog", usage));
  // The licence is spelled out here, so a change to kLicenceLine alone fails this test.
  EXPECT_EQ(version.transcript(), "prog (HOURGATE) " HG_VERSION
                                  "\nCopyright (c) the HOURGATE developers; licensed under the MIT License\n");

  RecordingConsole none;
  // A switch in second place must give false and write nothing.
  EXPECT_FALSE(ShowRequestedInfo(none, {"x", "--version"}, "prog", usage));
  EXPECT_EQ(none.transcript(), "");
}

}  // namespace
}  // namespace hg
