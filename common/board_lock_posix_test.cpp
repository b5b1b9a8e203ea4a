// The lock file's mode where the file system keeps permission bits: whoever can read the lock
// file can hold the lock, so no one outside the owner and the group may.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/board_lock.h"
#include "common/file_names.h"
#include "common/platform.h"
#include "tests/support/program_run.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/temp_dir.h"

namespace hg {
namespace {

using test::kOrdinaryUser;
using test::ModeOf;

// Takes the lock of HOURGATE.LCK in `dir`, as HGSETUP does, and lets it go.
void TakeLock(const test::TempDir& dir) {
  const auto fs = platform::MakeRealFileSystem();
  FileNames names(*fs);
  BoardLock lock;
  EXPECT_FALSE(lock.Take(*fs, names, dir / "HOURGATE.LCK", std::chrono::milliseconds(0)).has_value());
}

// The errno that opening `path` for reading meets as nobody, without groups, in a child: 0
// when it opens.
int OpenErrorAsNobody(const std::string& path) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kOrdinaryUser) != 0 || setuid(kOrdinaryUser) != 0) _exit(255);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    _exit(fd < 0 ? errno : 0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A lock file made is 0660 whatever the umask; one of the runner's that others may use
// loses their bits and keeps the rest; another user's is left as it is.
TEST(BoardLockModes, MadeAndFound) {
  struct Case {
    const char* name;
    mode_t umask;
    mode_t found;  // 0: no lock file
    uid_t owner;
    mode_t after;
  };
  std::vector<Case> cases = {{"made under umask 000", 0, 0, geteuid(), 0660},
                             {"made under umask 077", 077, 0, geteuid(), 0660},
                             {"the runner's 0644", 022, 0644, geteuid(), 0640},
                             {"the runner's 0666", 0, 0666, geteuid(), 0660},
                             {"the runner's 0600", 0, 0600, geteuid(), 0600}};
  if (geteuid() == 0) cases.push_back({"another user's 0644", 022, 0644, kOrdinaryUser, 0644});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    if (c.found != 0) {
      dir.Write("HOURGATE.LCK", "");
      ASSERT_EQ(chmod((dir / "HOURGATE.LCK").c_str(), c.found), 0);
      ASSERT_EQ(chown((dir / "HOURGATE.LCK").c_str(), c.owner, static_cast<gid_t>(-1)), 0);
    }
    {
      test::ScopedUmask mask(c.umask);
      TakeLock(dir);
    }
    EXPECT_EQ(ModeOf(dir / "HOURGATE.LCK"), c.after);
  }
}

// A user outside the owner and the group cannot open the lock file made under umask 000,
// though that user reaches a file of the umask's mode beside it.
TEST(BoardLockModes, OthersCannotOpen) {
  if (geteuid() != 0) GTEST_SKIP() << "needs the superuser to become nobody";
  test::TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  {
    test::ScopedUmask mask(0);
    TakeLock(dir);
    dir.Write("beside", "");
  }
  EXPECT_EQ(OpenErrorAsNobody(dir / "beside"), 0);
  EXPECT_EQ(OpenErrorAsNobody(dir / "HOURGATE.LCK"), EACCES);
}

}  // namespace
}  // namespace hg
