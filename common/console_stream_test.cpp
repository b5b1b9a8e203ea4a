// The standard console over the process's real standard streams, redirected to files as a
// scripted run redirects them: the bytes that reach standard output (the platform's line
// end, nothing translated) and the typed lines read back from standard input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "common/console.h"
#include "common/failure.h"
#include "common/platform.h"
#include "tests/support/temp_dir.h"

namespace hg {
namespace {

class StandardConsoleTest : public ::testing::Test {
 protected:
  // Runs `body` with standard input reading `typed` and standard output going to a file,
  // and returns what was written. `body` must read the input to its end, so that nothing of
  // it is left buffered for later reads of standard input.
  std::string Redirected(const std::string& typed, const std::function<void()>& body) {
    dir_.Write("typed", typed);
    std::fflush(stdout);
    const int saved_in = dup(fileno(stdin));
    const int saved_out = dup(fileno(stdout));
    // Opened in text mode, as the system hands a redirected stream to a program: the console
    // has to switch the streams to bytes itself.
    Attach(dir_ / "typed", "r", stdin);
    Attach(dir_ / "written", "w", stdout);
    body();
    std::fflush(stdout);
    dup2(saved_out, fileno(stdout));
    dup2(saved_in, fileno(stdin));
    close(saved_out);
    close(saved_in);
    std::clearerr(stdin);
    return dir_.Read("written");
  }

  static void Attach(const std::string& path, const char* mode, FILE* stream) {
    FILE* file = std::fopen(path.c_str(), mode);
    ASSERT_NE(file, nullptr) << path;
    dup2(fileno(file), fileno(stream));
    std::fclose(file);
  }

  test::TempDir dir_;
};

// A redirected run writes the platform's line ends and echoes typed lines.
TEST_F(StandardConsoleTest, RedirectedRun) {
  const std::string typed = "  C:\\RA  \r\n1,2\r\nx\x1ay\n";
  const std::string written = Redirected(typed, [] {
    StandardConsole console;
    WriteLine(console, {"HOURGATE", int16_t{4}});
    ClearScreen(console);
    EXPECT_EQ(AskText(console, "PATH "), "C:\\RA");
    EXPECT_EQ(AskText(console, "N "), "x\x1ay") << "byte 26 in redirected input is data";
    EXPECT_THROW(AskText(console, "N "), Failure);
  });
  const std::string end(platform::kConsoleLineEnd);
  EXPECT_EQ(written, "HOURGATE 4 " + end + "PATH   C:\\RA  " + end + "N 1,2" + end + end +
                         "Redo from start" + end + "N x\x1ay" + end + "N ")
      << "no screen clearing on a file, and one line end per line";
}

}  // namespace
}  // namespace hg
