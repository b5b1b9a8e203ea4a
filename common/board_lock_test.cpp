#include "common/board_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/file_names.h"
#include "common/platform.h"
#include "tests/support/held_lock.h"
#include "tests/support/temp_dir.h"

namespace hg {
namespace {

using Names = std::vector<std::string>;

// A lock file's create fails with this reason; every other open goes through.
class CreateRefused : public FileSystemWrapper {
 public:
  CreateRefused(FileSystem& target, std::string reason) : FileSystemWrapper(target), reason_(std::move(reason)) {}
  IoStatus OpenLock(const std::string& path, Access access, OpenMode mode, FileHandle& handle) override {
    if (mode.create) return {reason_};
    return FileSystemWrapper::OpenLock(path, access, mode, handle);
  }

 private:
  std::string reason_;
};

// What the system says of a file that is not there.
std::string MissingFileReason(FileSystem& fs, const std::string& path) {
  FileHandle handle = -1;
  return fs.Open(path, Access::kRead, {}, handle).error;
}

// HOURGATE makes a missing lock file only beside a control file, in any spelling; HGSETUP
// (no file named) makes it anywhere; a lock file that is there is taken as it is.
TEST(BoardLock, MissingLockFile) {
  struct Case {
    const char* name;
    Names files;
    bool beside_control;
    Names after;  // empty: the take fails
  };
  const Case cases[] = {
      {"lock file there, no control file", {"HOURGATE.LCK"}, true, {"HOURGATE.LCK"}},
      {"control file in lower case", {"hourgate.ctl"}, true, {"HOURGATE.LCK", "hourgate.ctl"}},
      {"no control file", {}, true, {}},
      {"nothing named", {}, false, {"HOURGATE.LCK"}},
  };
  const auto fs = platform::MakeRealFileSystem();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    for (const std::string& name : c.files) dir.Write(name, "");
    FileNames names(*fs);
    BoardLock lock;
    const std::string control = c.beside_control ? dir / "HOURGATE.CTL" : "";
    if (c.after.empty()) {
      try {
        lock.Take(*fs, names, dir / "HOURGATE.LCK", std::chrono::milliseconds(0), control);
        ADD_FAILURE() << "taken";
      } catch (const Failure& failure) {
        EXPECT_EQ(failure.path(), control);
        EXPECT_EQ(failure.reason(), MissingFileReason(*fs, control));
      }
    } else {
      EXPECT_FALSE(lock.Take(*fs, names, dir / "HOURGATE.LCK", std::chrono::milliseconds(0), control).has_value());
    }
    EXPECT_EQ(dir.Names(), c.after.empty() ? c.files : c.after);
  }
}

// A lock file that cannot be made fails with the create's reason, not with that of the
// read-only open tried after it.
TEST(BoardLock, UnmadeLockFile) {
  const auto real = platform::MakeRealFileSystem();
  CreateRefused refused(*real, "No space left on device");
  test::TempDir dir;
  FileNames names(refused);
  BoardLock lock;
  try {
    lock.Take(refused, names, dir / "HOURGATE.LCK", std::chrono::milliseconds(0));
    ADD_FAILURE() << "taken";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.path(), dir / "HOURGATE.LCK");
    EXPECT_EQ(failure.reason(), "No space left on device");
  }
  EXPECT_EQ(dir.Names(), Names{});
}

// A wait beyond a second is told once, with the lock file as found; the whole wait keeps to
// the patience, and a lock let go within it is had; one held all the while is a refusal
// about the lock file as found.
TEST(BoardLock, WaitTold) {
  using std::chrono::milliseconds;
  struct Case {
    const char* name;
    milliseconds held_for;
    milliseconds patience;
    bool taken;
    std::vector<milliseconds> patiences;
    int told;
  };
  const Case cases[] = {
      {"free", milliseconds(0), milliseconds(30000), true, {milliseconds(1000)}, 0},
      {"let go within the second", milliseconds(999), milliseconds(30000), true, {milliseconds(1000)}, 0},
      {"let go later", milliseconds(5000), milliseconds(30000), true, {milliseconds(1000), milliseconds(29000)}, 1},
      {"held all the while", milliseconds(40000), milliseconds(30000), false,
       {milliseconds(1000), milliseconds(29000)}, 1},
      {"patience of a second", milliseconds(40000), milliseconds(1000), false, {milliseconds(1000)}, 0},
      {"no patience", milliseconds(40000), milliseconds(0), false, {milliseconds(0)}, 0},
  };
  const auto real = platform::MakeRealFileSystem();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    dir.Write("hourgate.lck", "");
    test::LockHeldFor fs(*real, c.held_for);
    FileNames names(fs);
    BoardLock lock;
    std::vector<std::string> told;
    lock.WhenWaiting([&](const std::string& path) { told.push_back(path); });
    const std::optional<Refusal> held = lock.Take(fs, names, dir / "HOURGATE.LCK", c.patience);
    EXPECT_EQ(fs.patiences(), c.patiences);
    const std::string found = FileNames(*real).Resolve(dir / "HOURGATE.LCK");
    EXPECT_EQ(told, Names(static_cast<size_t>(c.told), found));
    ASSERT_EQ(held.has_value(), !c.taken);
    if (held) {
      EXPECT_EQ(held->subject, found);
      EXPECT_EQ(held->reason, kLockHeldReason);
    }
  }
}

}  // namespace
}  // namespace hg
