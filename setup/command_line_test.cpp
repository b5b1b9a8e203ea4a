/*
 * Runs hgsetup's entry point inside the test process, with typed lines scripted in advance and the
 * real file system wrapped in a recorder. Tests that run the program call Start and check the
 * status, transcript and operations it returns, or the temporary directory afterwards.
 */
#include "setup/command_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_system.h"
#include "common/platform.h"
#include "common/program_info.h"
#include "setup/run_setup.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/fixed_clock.h"
#include "tests/support/identity_double.h"
#include "tests/support/map_environment.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_dir.h"

namespace hg::setup {
namespace {

using Arguments = std::vector<std::string>;

struct Started {
  int status = -1;
  std::string console;
  std::vector<std::string> operations;
};

// HGSETUP started with these arguments and these lines typed, RA unset.
Started Start(const Arguments& arguments, const std::vector<std::string>& typed) {
  // Declared before the recorder built on it, so it is destroyed after it.
  const std::unique_ptr<FileSystem> real = platform::MakeRealFileSystem();
  RecordingFileSystem fs(*real);
  RecordingConsole console(typed);
  FixedClock clock(LocalTime{});
  const MapEnvironment environment;
  hg::testing::RecordingIdentity identity;
  Host host{fs, console, clock, environment, identity};
  const int status = RunHgsetup(host, arguments);
  return {status, console.transcript(), fs.operations()};
}

// Built from the same kSetupUsage as the help itself, so a wrong wording passes here; HgsetupUsage
// looks at the words.
std::string UsageText() {
  std::string text;
  for (std::string_view line : kSetupUsage) text += std::string(line) + "\n";
  return text + ManualLine("hgsetup") + "\n";
}

TEST(HgsetupCommandLine, HelpAndVersionTouchNoFileAndAskNothing) {
  testing::TempDir dir;
  // With a limits file present, a setup that ran by mistake would have something to copy and would
  // show up in the directory listing.
  dir.Write("LIMITS.CTL", "10 60\r\n");
  const std::string version = VersionLine("hgsetup") + "\n" + std::string(kLicenceLine) + "\n";
  // The stray argument after -h must make no difference, as the first argument alone decides.
  const struct {
    Arguments arguments;
    std::string console;
  } cases[] = {{{"--help"}, UsageText()}, {{"-h", "x"}, UsageText()}, {{"--version"}, version}};
  for (const auto& c : cases) {
    // Answers are there to be read, but none is.
    const Started run = Start(c.arguments, {dir.path(), "1", "2", "0", "1", "12", "25"});
    EXPECT_EQ(run.status, 0) << c.arguments[0];
    EXPECT_EQ(run.console, c.console) << c.arguments[0];
    EXPECT_EQ(run.operations, std::vector<std::string>{}) << c.arguments[0];
  }
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"LIMITS.CTL"});
}

TEST(HgsetupCommandLine, OtherArgumentsAreIgnored) {
  // The second command line does contain --version, but not first, so setup still runs.
  for (const Arguments& arguments : {Arguments{"-R"}, Arguments{"C:\\RA", "--version"}}) {
    testing::TempDir dir;
    dir.Write("LIMITS.CTL", "10 60\r\n");
    // After the directory come period 1, range 2, K-byte switch 0, delete switch 1, month 12 and
    // day 25.
    const Started run = Start(arguments, {dir.path(), "1", "2", "0", "1", "12", "25"});
    EXPECT_EQ(run.status, 0) << arguments[0];
    EXPECT_NE(run.console.find("*** HOURGATE CONFIG COMPLETE ***"), std::string::npos) << arguments[0];
    EXPECT_EQ(dir.Read("limits.old"), "10 60\r\n") << arguments[0];
  }
}

TEST(HgsetupUsage, NamesWhatItDoesTheRaVariableAndTheFiles) {
  const std::string text = UsageText();
  for (const char* needed : {"Usage: hgsetup", "RA environment variable", "timelog.bbs", "timelog.old",
                             "limits.ctl", "limits.old", "hourgate.ctl", "--version"}) {
    EXPECT_NE(text.find(needed), std::string::npos) << needed;
  }
  // At most 79 characters, so that no line fills or wraps an 80-column screen.
  for (std::string_view line : kSetupUsage) EXPECT_LT(line.size(), 80u) << line;
}

}  // namespace
}  // namespace hg::setup
