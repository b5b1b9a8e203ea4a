// The superuser's walk of the RA path over a real directory tree: where it ends, the links
// it meets, and the paths it refuses as an open would.
#include "common/ra_path.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scoped_umask.h"
#include "tests/support/temp_dir.h"

namespace hg::platform {
namespace {

namespace fs = std::filesystem;

struct Walked {
  IoStatus status;
  ino_t inode = 0;  // of the directory reached
  DirectoryOwner owner;
  WalkedPath path;
};

Walked Walk(const std::string& path) {
  Walked walked;
  int board = -1;
  walked.status = WalkRaPath(path, board, walked.owner, walked.path);
  struct stat info {};
  if (board >= 0 && fstat(board, &info) == 0) walked.inode = info.st_ino;
  if (board >= 0) close(board);
  return walked;
}

std::vector<std::string> LinkPaths(const WalkedPath& walked) {
  std::vector<std::string> paths;
  for (const LinkOnPath& link : walked.links) paths.push_back(link.path);
  return paths;
}

// A tree of directories and links: board/, a/b/, a file, and links between them.
class WalkRaPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_ / "a/b");
    fs::create_directory(dir_ / "board");
    dir_.Write("file", "x");
    fs::create_symlink(dir_ / "board", dir_ / "to board");
    fs::create_symlink("to board", dir_ / "to link");
    fs::create_symlink(".", dir_ / "here");
    fs::create_symlink("a/b", dir_ / "deep");
    fs::create_symlink("file", dir_ / "to file");
    fs::create_symlink("missing", dir_ / "dangling");
    fs::create_symlink("loop", dir_ / "loop");
    // A chain of 40 links that ends at board/, and one of 41.
    fs::create_symlink(dir_ / "board", dir_ / "chain0");
    for (int i = 1; i <= 40; ++i) {
      fs::create_symlink("chain" + std::to_string(i - 1), dir_ / ("chain" + std::to_string(i)));
    }
  }
  test::TempDir dir_;
};

// Each path ends where the kernel's own lookup ends, `..` taken from the directory reached,
// and every link met is given as walked.
TEST_F(WalkRaPathTest, WhereTheWalkEnds) {
  struct Case {
    std::string path;
    std::string reached;  // as the kernel finds it
    std::string walked;
    std::vector<std::string> links;
  };
  const std::string top = dir_.path();
  std::vector<std::string> chain;
  for (int i = 39; i >= 0; --i) chain.push_back(top + "chain" + std::to_string(i));
  const Case cases[] = {
      {top + "board/", top + "board", top + "board/", {}},
      {top + "./board//.", top + "board", top + "board/", {}},
      {top + "to link", top + "board", top + "board/", {top + "to link", top + "to board"}},
      {top + "here/here/board/", top + "board", top + "board/", {top + "here", top + "here"}},
      {top + "deep/..", top + "a", top + "a/b/../", {top + "deep"}},
      {top + "chain39", top + "board", top + "board/", chain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Walked walked = Walk(c.path);
    ASSERT_TRUE(walked.status.ok()) << walked.status.error;
    EXPECT_EQ(walked.inode, test::InodeOf(c.reached));
    EXPECT_EQ(walked.path.directory, c.walked);
    EXPECT_EQ(LinkPaths(walked.path), c.links);
  }
}

// A path that ends in no directory fails as an open of it would.
TEST_F(WalkRaPathTest, PathsThatLeadNowhere) {
  struct Case {
    const char* name;
    int error;
  };
  const Case cases[] = {{"file", ENOTDIR},    {"to file", ENOTDIR}, {"file/board", ENOTDIR}, {"missing", ENOENT},
                        {"dangling", ENOENT}, {"loop", ELOOP},      {"chain40", ELOOP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Walked walked = Walk(dir_ / c.name);
    EXPECT_EQ(walked.status.code, static_cast<uint32_t>(c.error));
    EXPECT_EQ(walked.status.error, std::strerror(c.error));
  }
}

// A relative path is walked from the working directory, and spelt as given.
TEST_F(WalkRaPathTest, RelativePath) {
  const fs::path before = fs::current_path();
  fs::current_path(dir_.path());
  const Walked walked = Walk("to board");
  const Walked here = Walk(".");
  fs::current_path(before);
  ASSERT_TRUE(walked.status.ok()) << walked.status.error;
  EXPECT_EQ(walked.inode, test::InodeOf(dir_ / "board"));
  EXPECT_EQ(walked.path.directory, dir_ / "board/");
  EXPECT_EQ(LinkPaths(walked.path), std::vector<std::string>{"to board"});
  EXPECT_EQ(here.inode, test::InodeOf(dir_.path()));
  EXPECT_EQ(here.path.directory, "./");
}

// A link is given with its own owner and the owner and mode of the directory it lies in;
// the directory reached with its owner, group and mode.
TEST_F(WalkRaPathTest, OwnersOfLinksAndDirectories) {
  fs::create_directory(dir_ / "closed");
  fs::create_symlink(dir_ / "board", dir_ / "closed/ra");
  ASSERT_EQ(chmod((dir_ / "closed").c_str(), 0750), 0);
  ASSERT_EQ(chmod((dir_ / "board").c_str(), 02710), 0);
  const uint32_t runner = geteuid();
  // Only the superuser can give a link to another user.
  const uint32_t link_owner = runner == 0 ? 65533 : runner;
  ASSERT_EQ(lchown((dir_ / "closed/ra").c_str(), link_owner, static_cast<gid_t>(-1)), 0);
  const Walked walked = Walk(dir_ / "closed/ra");
  ASSERT_TRUE(walked.status.ok()) << walked.status.error;
  ASSERT_EQ(walked.path.links.size(), 1u);
  EXPECT_EQ(walked.path.links[0].uid, link_owner);
  EXPECT_EQ(walked.path.links[0].parentUid, runner);
  EXPECT_EQ(walked.path.links[0].parentMode, 0750u);
  struct stat board {};
  ASSERT_EQ(stat((dir_ / "board").c_str(), &board), 0);
  EXPECT_EQ(walked.owner.uid, board.st_uid);
  EXPECT_EQ(walked.owner.gid, board.st_gid);
  EXPECT_EQ(walked.owner.mode, 02710u);
}

}  // namespace
}  // namespace hg::platform
