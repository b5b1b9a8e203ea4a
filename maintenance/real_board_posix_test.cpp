// Whole runs in-process over boards as POSIX systems hold them: links, owners, and the
// superuser's way with read-only files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/board_fixture.h"
#include "tests/support/temp_dir.h"

namespace hg::maintenance {
namespace {

using testing::At;
using testing::Board;
using testing::DueNewPeriod;
using testing::DueRun;
using testing::HasLine;
using testing::RunResult;
using testing::WriteBoard;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

// LIMITS.CTL as a run at 14:00 on the boards below rewrites it.
const std::string kRewritten = testing::CrLf({"10  100 100 200 400 800 1600 "});

// A file replaced through a link is its link's final target; the link stays a link.
TEST(Links, ReplacingALinkedFileReplacesItsFinalTarget) {
  Board board;
  WriteBoard(board, DueRun());
  hg::testing::TempDir elsewhere;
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
  EXPECT_EQ(testing::LineOf(elsewhere.Read("HOURGATE.CTL"), 6), " 14 ");
  EXPECT_EQ(elsewhere.Names(), (Names{"HOURGATE.CTL", "LIMITS.CTL", "link to HOURGATE.CTL", "link to LIMITS.CTL"}));
}

TEST(Links, DanglingLinkOrLoopFailsAtTheOpenAndCreatesNothing) {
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
    const testing::Snapshot before = board.Files();
    const RunResult run = board.Run(At(5, 14, 14));
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_TRUE(HasLine(run.console, "ERROR OPENING LIMITS.CTL")) << c.name << ": " << run.console;
    EXPECT_EQ(board.dir().Names(), names) << c.name;
    EXPECT_EQ(board.Files(), before) << c.name;
  }
}

struct Owner {
  uid_t uid;
  gid_t gid;
  mode_t mode;
  bool operator==(const Owner&) const = default;
};

Owner OwnerOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  return {info.st_uid, info.st_gid, static_cast<mode_t>(info.st_mode & 07777)};
}

void SetOwner(const std::string& path, const Owner& owner) {
  ASSERT_EQ(chown(path.c_str(), owner.uid, owner.gid), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), owner.mode), 0) << path;
}

// The board belongs to its user; a run as root keeps it so, for RA running as that user.
TEST(Owners, ARootRunKeepsTheBoardItsUsersOwn) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can give files to other users";
  Board board;
  WriteBoard(board, DueNewPeriod());
  for (const char* created : {"TIMELOG.BBS", "HOURGATE.TXT", "HOURGATE.LCK"}) fs::remove(board.Path(created));
  const std::string directory = board.dir().path();
  SetOwner(directory, {65534, 65534, 0755});
  struct Kept {
    const char* name;
    Owner owner;
  };
  // Owners other than the directory's, so that kept cannot pass for given.
  const Kept kept[] = {{"LIMITS.CTL", {65534, 100, 0640}},
                       {"HOURGATE.CTL", {1, 2, 0604}},
                       {"TIMELOG.OLD", {65534, 65534, 0660}},
                       {"LIMITS.OLD", {65534, 65534, 0444}}};
  for (const Kept& k : kept) SetOwner(board.Path(k.name), k.owner);
  ASSERT_EQ(board.Run(At(5, 14, 14)).status, 0);
  for (const Kept& k : kept) EXPECT_EQ(OwnerOf(board.Path(k.name)), k.owner) << k.name;
  EXPECT_EQ(testing::LineOf(board.Read("HOURGATE.CTL"), 7), " 2 ") << "the control file was replaced";
  for (const char* created : {"TIMELOG.BBS", "HOURGATE.TXT", "HOURGATE.LCK"}) {
    const Owner owner = OwnerOf(board.Path(created));
    EXPECT_EQ(owner.uid, 65534u) << created;
    EXPECT_EQ(owner.gid, 65534u) << created;
  }
}

// Root may write a file without write permission in place, so it may replace it too.
TEST(ReadOnly, TheSuperuserReplacesAReadOnlyFile) {
  if (geteuid() != 0) GTEST_SKIP() << "an ordinary user may not write a read-only file";
  Board board;
  WriteBoard(board, DueRun());
  fs::permissions(board.Path("LIMITS.CTL"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ASSERT_EQ(board.Run(At(5, 14, 14)).status, 0);
  EXPECT_EQ(board.Read("LIMITS.CTL"), kRewritten);
  EXPECT_EQ(OwnerOf(board.Path("LIMITS.CTL")).mode, 0444u);
}

}  // namespace
}  // namespace hg::maintenance
