// Whole runs in-process over boards as POSIX systems hold them: links, sockets, the one
// descriptor of the RA directory, and the superuser's way with read-only files.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/board_fixture.h"
#include "tests/support/file_system_doubles.h"
#include "tests/support/identity_double.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/temp_dir.h"

namespace hg::maintenance {
namespace {

using test::At;
using test::Board;
using test::DueNewPeriod;
using test::DueRun;
using test::HasLine;
using test::RunResult;
using test::WriteBoard;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

// LIMITS.CTL as a run at 14:00 on the boards below rewrites it.
const std::string kRewritten = test::CrLf({"10  100 100 200 400 800 1600 "});

// A file replaced through a link is its link's final target; the link stays a link.
TEST(Links, LinkedFile) {
  Board board;
  WriteBoard(board, DueRun());
  test::TempDir elsewhere;
  for (const std::string name : {"LIMITS.CTL", "HOURGATE.CTL"}) {
    fs::rename(board.Path(name), elsewhere / name);
    fs::create_symlink(elsewhere / name, elsewhere / ("link to " + name));
    fs::create_symlink(elsewhere / ("link to " + name), board.Path(name));  // a link to a link
  }
  ASSERT_EQ(board.Run(At(5, 14, 14)).status, 0);
  for (const std::string name : {"LIMITS.CTL", "HOURGATE.CTL"}) {
    EXPECT_TRUE(fs::is_symlink(board.Path(name))) << name;
    EXPECT_TRUE(fs::is_symlink(elsewhere / ("link to " + name))) << name;
  }
  EXPECT_EQ(elsewhere.Read("LIMITS.CTL"), kRewritten);
  EXPECT_EQ(test::LineOf(elsewhere.Read("HOURGATE.CTL"), 6), " 14 ");
  EXPECT_EQ(elsewhere.Names(), (Names{"HOURGATE.CTL", "LIMITS.CTL", "link to HOURGATE.CTL", "link to LIMITS.CTL"}));
}

// A dangling link or a loop fails at the open and creates nothing.
TEST(Links, DanglingLinkOrLoop) {
  struct Case {
    const char* name;
    const char* target;  // beside LIMITS.CTL
  };
  const Case cases[] = {{"dangling", "missing.ctl"}, {"loop of one", "LIMITS.CTL"}, {"loop of two", "loop.ctl"}};
  for (const Case& c : cases) {
    Board board;
    WriteBoard(board, DueRun());
    fs::remove(board.Path("LIMITS.CTL"));
    fs::create_symlink(c.target, board.Path("LIMITS.CTL"));
    if (std::string(c.target) == "loop.ctl") fs::create_symlink("LIMITS.CTL", board.Path("loop.ctl"));
    const Names names = board.dir().Names();
    const test::Snapshot before = board.Files();
    const RunResult run = board.Run(At(5, 14, 14));
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_TRUE(HasLine(run.console, "ERROR OPENING LIMITS.CTL")) << c.name << ": " << run.console;
    EXPECT_EQ(board.dir().Names(), names) << c.name;
    EXPECT_EQ(board.Files(), before) << c.name;
  }
}

// A log that is a dangling link has its target made where the link leads, as a missing log
// is made in the board, when the link is the runner's or root's; another user's link makes
// nothing. A run with the delete switch at 0 counts TIMELOG.BBS, creating it when missing.
TEST(Links, DanglingLinkOfALog) {
  struct Case {
    const char* name;
    uid_t owner;
    bool made;
  };
  std::vector<Case> cases = {{"the runner's link", geteuid(), true}};
  if (geteuid() == 0) cases.push_back({"another user's link", 65534, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    WriteBoard(board, DueRun());
    test::TempDir elsewhere;
    fs::remove(board.Path("TIMELOG.BBS"));
    fs::create_symlink(elsewhere / "log", board.Path("TIMELOG.BBS"));
    ASSERT_EQ(lchown(board.Path("TIMELOG.BBS").c_str(), c.owner, static_cast<gid_t>(-1)), 0);
    const RunResult run = board.Run(At(5, 14, 14));
    EXPECT_EQ(elsewhere.Exists("log"), c.made);
    if (c.made) {
      EXPECT_EQ(run.status, 0) << run.console << run.errors;
      continue;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(HasLine(run.console, "ERROR OPENING TIMELOG.BBS")) << run.console;
    EXPECT_EQ(run.errors, "hourgate: " + board.Path("TIMELOG.BBS") + ": the link " + board.Path("TIMELOG.BBS") +
                              " belongs to uid 65534, not to this user or root\n");
  }
}

// A file of the board with a second name is read and written in place by no run: it
// fails at its open, whatever the other name is. The lock file, never written, may have
// one.
TEST(HardLinks, BoardFileWithASecondName) {
  struct Case {
    const char* name;
    const char* message;  // none: the run acts
  };
  const Case cases[] = {{"HOURGATE.CTL", "ERROR OPENING HOURGATE.CTL"},
                        {"LIMITS.OLD", "ERROR OPENING LIMITS.OLD"},
                        {"TIMELOG.OLD", "ERROR OPENING TIMELOG.OLD"},
                        {"TIMELOG.BBS", "ERROR OPENING TIMELOG.BBS"},
                        {"HOURGATE.LCK", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    WriteBoard(board, DueNewPeriod());
    test::TempDir elsewhere;
    fs::create_hard_link(board.Path(c.name), elsewhere / "second name");
    const test::Snapshot before = board.Files();
    const RunResult run = board.Run(At(5, 14, 14));
    if (c.message == nullptr) {
      EXPECT_EQ(run.status, 0) << run.console << run.errors;
      continue;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(HasLine(run.console, c.message)) << run.console;
    EXPECT_EQ(run.errors, "hourgate: " + board.Path(c.name) + ": has 2 hard links; a board file may have only one\n");
    EXPECT_EQ(elsewhere.Read("second name"), before.at(c.name));
  }
}

// A socket in a file's place is no regular file, however the run opens it: read, updated,
// locked or replaced.
TEST(Sockets, SocketInAFilesPlace) {
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {{"LIMITS.OLD", "ERROR OPENING LIMITS.OLD"},
                        {"TIMELOG.BBS", "ERROR OPENING TIMELOG.BBS"},
                        {"HOURGATE.LCK", "ERROR OPENING HOURGATE.CTL"},
                        {"LIMITS.CTL", "ERROR OPENING LIMITS.CTL"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    WriteBoard(board, DueRun());
    fs::remove(board.Path(c.name));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(board.Path(c.name).size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, board.Path(c.name).c_str());
    const int bound = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(bound, 0);
    ASSERT_EQ(bind(bound, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    const RunResult run = board.Run(At(5, 14, 14));
    close(bound);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(HasLine(run.console, c.message)) << run.console;
    EXPECT_EQ(run.errors, "hourgate: " + board.Path(c.name) + ": not a regular file\n");
    EXPECT_EQ(fs::status(board.Path(c.name)).type(), fs::file_type::socket);
  }
}

// A board directory that the run would switch to: the runner's own when it is not root,
// else given to nobody, so that a superuser's identity double is asked to become its owner.
uid_t GiveBoardToAUser(const Board& board) {
  const std::string directory = board.dir().path();
  if (geteuid() == 0 && chown(directory.c_str(), 65534, 65534) != 0) ADD_FAILURE() << "cannot chown " << directory;
  struct stat info {};
  stat(directory.c_str(), &info);
  return info.st_uid;
}

// The RA path swapped for a link to another board right after the run opened the
// directory: the run goes on in the directory it opened, and the other is never touched.
TEST(OneDescriptor, RaPathSwappedForALink) {
  Board board;
  WriteBoard(board, DueNewPeriod());
  const uid_t owner = GiveBoardToAUser(board);
  test::TempDir elsewhere;
  const fs::path path = fs::path(board.dir().path()).parent_path();
  const fs::path opened = elsewhere / "opened";
  const fs::path decoy = elsewhere / "decoy";
  fs::copy(path, decoy);
  const test::Snapshot before = board.Files();
  test::RecordingIdentity identity(true);
  identity.AddUser(owner, "board", owner);
  identity.OnBecome([&] {
    fs::rename(path, opened);
    fs::create_directory_symlink(decoy, path);
  });
  const RunResult run = board.Run(board.fs(), identity, At(5, 14, 14));
  ASSERT_EQ(identity.asked().size(), 1u);
  ASSERT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(run.status, 0) << run.console << run.errors;
  EXPECT_EQ(test::TempDir::ReadFile(opened / "LIMITS.CTL"), kRewritten);
  EXPECT_EQ(test::LineOf(test::TempDir::ReadFile(opened / "HOURGATE.CTL"), 7), " 2 ");
  EXPECT_EQ(board.Files(), before) << "the directory the path now names was changed";
  fs::remove(path);
  fs::rename(opened, path);
}

// A run refused as whom it would have to work shows its first message and opens nothing.
TEST(OneDescriptor, RefusedRun) {
  Board board;
  WriteBoard(board, DueNewPeriod());
  const uid_t owner = GiveBoardToAUser(board);
  const test::Snapshot before = board.Files();
  test::RecordingIdentity identity(true);
  identity.AddUser(owner, "board", owner);
  identity.FailBecome("setresuid: Operation not permitted");
  test::RecordingFileSystem recording(board.fs());
  const RunResult run = board.Run(recording, identity, At(5, 14, 14));
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(HasLine(run.console, "ERROR OPENING HOURGATE.CTL")) << run.console;
  EXPECT_EQ(run.errors, "hourgate: " + board.dir().path() + ": cannot become board (uid " + std::to_string(owner) +
                            "): setresuid: Operation not permitted\n");
  EXPECT_EQ(recording.operations(), Names{});
  EXPECT_EQ(board.Files(), before);
}

// The files a run makes are never writable by others, and a lock file it makes is 0660,
// whatever the umask; a lock file of the runner's loses the bits of others; a replaced
// LIMITS.CTL keeps its mode but for setuid and setgid.
TEST(Modes, FilesMadeAndReplaced) {
  struct Case {
    const char* name;
    mode_t umask;
    bool lock_there;  // as WriteBoard leaves it, 0644
    mode_t made;
    mode_t lock;
  };
  const Case cases[] = {{"umask 000", 0, false, 0664, 0660},
                        {"umask 077", 077, false, 0600, 0660},
                        {"umask 022, the lock file there", 022, true, 0644, 0640}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Board board;
    WriteBoard(board, DueNewPeriod());
    ASSERT_EQ(chmod(board.Path("HOURGATE.LCK").c_str(), 0644), 0);
    if (!c.lock_there) fs::remove(board.Path("HOURGATE.LCK"));
    for (const std::string name : {"HOURGATE.TXT", "TIMELOG.BBS", "TIMELOG.OLD"}) fs::remove(board.Path(name));
    ASSERT_EQ(chmod(board.Path("LIMITS.CTL").c_str(), 06754), 0);
    const test::ScopedUmask mask(c.umask);
    const RunResult run = board.Run(At(5, 14, 14));
    ASSERT_EQ(run.status, 0) << run.console << run.errors;
    EXPECT_EQ(board.dir().Names(), (Names{"HOURGATE.CTL", "HOURGATE.LCK", "HOURGATE.TXT", "LIMITS.CTL", "LIMITS.OLD",
                                          "TIMELOG.BBS", "TIMELOG.OLD"}));
    for (const std::string name : {"HOURGATE.TXT", "TIMELOG.BBS", "TIMELOG.OLD"}) {
      EXPECT_EQ(test::ModeOf(board.Path(name)), c.made) << name;
    }
    EXPECT_EQ(test::ModeOf(board.Path("HOURGATE.LCK")), c.lock);
    EXPECT_EQ(test::ModeOf(board.Path("LIMITS.CTL")), 0754u);
  }
}

// Root may write a file without write permission in place, so it may replace it too.
TEST(ReadOnly, SuperusersReadOnlyFile) {
  if (geteuid() != 0) GTEST_SKIP() << "an ordinary user may not write a read-only file";
  Board board;
  WriteBoard(board, DueRun());
  fs::permissions(board.Path("LIMITS.CTL"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ASSERT_EQ(board.Run(At(5, 14, 14)).status, 0);
  EXPECT_EQ(board.Read("LIMITS.CTL"), kRewritten);
  EXPECT_EQ(static_cast<unsigned>(fs::status(board.Path("LIMITS.CTL")).permissions()), 0444u);
}

}  // namespace
}  // namespace hg::maintenance
