// Runs the built programs as root, as a start script, cron or the timer does, over boards
// whose directory other users own or may write: the board's user planting links and hard
// links to root's files, root-owned directories others may write, and runs that cannot
// become the board's owner. Root's files must stay as they were, none may be created, and
// nothing of them may reach a board file; a board its user owns works as before.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/board_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"

namespace hg::maintenance {
namespace {

using hg::testing::kOrdinaryUser;
using hg::testing::ProgramRun;
using hg::testing::ProgramStart;
using testing::ActivityBytes;
using testing::ControlBytes;
using testing::CrLf;
using testing::HasLine;
using Names = std::vector<std::string>;
namespace fs = std::filesystem;

constexpr const char* kNotRoot = "only the superuser can start a run as root over another user's board";

// What the board's user wants written over the start of a root file: an empty root password.
const std::string kChosen = "root::0:0:99999:7:::\n" + std::string(50, '#');
// What root's files hold, which must never reach a board file.
const std::string kSecret = "root:$6$the-secret-hash:19000:0:99999:7:::\n";

const std::string kLimits = CrLf({"10 60 100 200 400 800 1600"});
const std::string kRewritten = CrLf({"10  108 100 200 400 800 1600 "});

struct Owner {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  bool operator==(const Owner&) const = default;
};

Owner OwnerOf(const fs::path& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return {};
  return {info.st_uid, info.st_gid, static_cast<mode_t>(info.st_mode & 07777)};
}

void Give(const fs::path& path, const Owner& owner) {
  ASSERT_EQ(lchown(path.c_str(), owner.uid, owner.gid), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), owner.mode), 0) << path;
}

void Write(const fs::path& path, const std::string& bytes, const Owner& owner) {
  hg::testing::TempDir::WriteFile(path, bytes);
  Give(path, owner);
}

void Link(const fs::path& target, const fs::path& at, uid_t owner) {
  fs::create_symlink(target, at);
  ASSERT_EQ(lchown(at.c_str(), owner, owner), 0) << at;
}

std::string NameOf(uid_t uid) {
  const passwd* entry = getpwuid(uid);
  return entry == nullptr ? "" : entry->pw_name;
}

// Every file and link under a directory, with its bytes (a link: its text) and owner.
struct Entry {
  std::string bytes;
  Owner owner;
  bool operator==(const Entry&) const = default;
};
using Tree = std::map<std::string, Entry>;

Tree TreeOf(const fs::path& top) {
  Tree tree;
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    const fs::path& path = entry.path();
    std::string bytes;
    if (entry.is_symlink()) {
      bytes = fs::read_symlink(path).string();
    } else if (entry.is_regular_file()) {
      bytes = hg::testing::TempDir::ReadFile(path);
    }
    tree[path.string()] = {bytes, OwnerOf(path)};
  }
  return tree;
}

// The entries of `tree` outside `board`: what no run over the board may change.
Tree Outside(const Tree& tree, const std::string& board) {
  Tree outside;
  for (const auto& [path, entry] : tree) {
    if (path.rfind(board, 0) != 0) outside[path] = entry;
  }
  return outside;
}

enum class Program { kHourgate, kHgsetup, kHgview };

const char* BinaryOf(Program program) {
  switch (program) {
    case Program::kHourgate:
      return HG_HOURGATE_BINARY;
    case Program::kHgsetup:
      return HG_HGSETUP_BINARY;
    case Program::kHgview:
      break;
  }
  return HG_HGVIEW_BINARY;
}

const char* NameOf(Program program) {
  switch (program) {
    case Program::kHourgate:
      return "hourgate";
    case Program::kHgsetup:
      return "hgsetup";
    case Program::kHgview:
      break;
  }
  return "hgview";
}

// Weekly, range 1, log kept, May 14th.
std::string SetupAnswers(const std::string& board) { return board + "\n1\n1\n0\n0\n5\n14\n"; }

// A start of `program` over `board`, as root unless `user` is given; `wrapper` comes first
// on the command line (setpriv, say) when given.
ProgramStart StartOf(Program program, const std::string& board, std::optional<uid_t> user = std::nullopt,
                     const std::vector<std::string>& wrapper = {}) {
  ProgramStart start{BinaryOf(program), {"RA=" + board}, std::nullopt, std::nullopt, user, {}};
  if (program == Program::kHgsetup) start.input = SetupAnswers(board);
  if (user) start.program = hg::testing::ReachableCopy(start.program);
  if (!wrapper.empty()) {
    start.arguments = std::vector<std::string>(wrapper.begin() + 1, wrapper.end());
    start.arguments.push_back(start.program);
    start.program = wrapper.front();
  }
  return start;
}

// The line a failing run shows on standard output: each program's first stage message for
// a refusal, the stage's message for a file, and nothing for hgview, whose only line is
// on standard error.
struct Expected {
  const char* message;  // none: the run acts
  std::string errors;   // standard error, whole
};

void ExpectRun(const ProgramRun& run, Program program, const Expected& expected) {
  if (expected.message == nullptr) {
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_EQ(run.errors, expected.errors);
    return;
  }
  EXPECT_EQ(run.status, 1) << run.output;
  if (program != Program::kHgview) {
    EXPECT_TRUE(HasLine(run.output, expected.message)) << run.output;
  }
  EXPECT_EQ(run.errors, expected.errors);
}

// A board a run at any hour finds due, at a new period (no clock month is 13), with no calls
// in its log unless the log given holds some: an acting run adds all 48 minutes.
void WriteBoard(const fs::path& board, const Owner& owner, const std::string& log = ActivityBytes({}, "bbs      ")) {
  Write(board / "HOURGATE.CTL", ControlBytes({.period = 3, .range = 1, .lastMonth = 13, .lastHour = 99}), owner);
  Write(board / "LIMITS.OLD", kLimits, owner);
  Write(board / "LIMITS.CTL", kLimits, owner);
  Write(board / "TIMELOG.BBS", log, owner);
  Write(board / "TIMELOG.OLD", ActivityBytes({}, "old      "), owner);
  Write(board / "HOURGATE.TXT", "the previous report\r\n", owner);
}

// What setup starts from: RA's limits and log.
void WriteSetupBoard(const fs::path& board, const Owner& owner) {
  Write(board / "limits.ctl", kLimits, owner);
  Write(board / "TIMELOG.BBS", kChosen, owner);
}

// No board file holds anything of root's files (a link is root's file itself).
void ExpectNoSecretIn(const fs::path& board) {
  for (const auto& entry : fs::directory_iterator(board)) {
    if (entry.symlink_status().type() != fs::file_type::regular) continue;
    EXPECT_EQ(hg::testing::TempDir::ReadFile(entry.path()).find("the-secret-hash"), std::string::npos)
        << entry.path();
  }
}

const Owner kNobody{kOrdinaryUser, kOrdinaryUser, 0755};
const Owner kNobodyFile{kOrdinaryUser, kOrdinaryUser, 0644};
const Owner kRootOnly{0, 0, 0700};
const Owner kRootSecret{0, 0, 0600};

// A directory `top`, owned by root with `top_mode`, holding the board `board/`, root's
// secret file `secret`, a second `secret2` and a directory `rootonly/` that only root may
// enter.
struct Layout {
  explicit Layout(mode_t top_mode, const Owner& board_owner) {
    Give(top.path(), {0, 0, top_mode});
    fs::create_directory(board);
    Give(board, board_owner);
    Write(top / "secret", kSecret, kRootSecret);
    Write(top / "secret2", kSecret, kRootSecret);
    fs::create_directory(top / "rootonly");
    Give(top / "rootonly", kRootOnly);
  }
  hg::testing::TempDir top;
  std::string board = top / "board/";
};

// A board of uid 65534 inside a root directory of mode 0700, which that user cannot even
// search: a run reaches the board only through the descriptor it opened as root. Every
// link the board's user plants at root's files fails at its open, as the user's own open
// would.
TEST(RootRunOverAUsersBoard, NoLinkOfTheBoardsUserReachesRootsFiles) {
  if (geteuid() != 0) GTEST_SKIP() << kNotRoot;
  struct Case {
    const char* name;
    Program program;
    std::function<void(const Layout&)> plant;
    const char* message;
    const char* file;  // the path of the reason, in the board
  };
  const auto link = [](const char* at, const char* target) {
    return [at, target](const Layout& layout) {
      fs::remove(layout.board + at);
      Link(layout.top / target, layout.board + at, kOrdinaryUser);
    };
  };
  const Case cases[] = {
      {"TIMELOG.OLD at a root file", Program::kHourgate, link("TIMELOG.OLD", "secret"), "ERROR OPENING TIMELOG.OLD",
       "TIMELOG.OLD"},
      {"TIMELOG.OLD dangling into root's directory", Program::kHourgate, link("TIMELOG.OLD", "rootonly/crontab"),
       "ERROR OPENING TIMELOG.OLD", "TIMELOG.OLD"},
      {"LIMITS.CTL at a root file", Program::kHourgate, link("LIMITS.CTL", "secret"), "ERROR OPENING LIMITS.CTL",
       "LIMITS.CTL"},
      {"HOURGATE.LCK dangling into root's directory", Program::kHourgate, link("HOURGATE.LCK", "rootonly/nologin"),
       "ERROR OPENING HOURGATE.CTL", "HOURGATE.LCK"},
      {"TIMELOG.BBS at a root file", Program::kHourgate, link("TIMELOG.BBS", "secret"), "ERROR OPENING TIMELOG.BBS",
       "TIMELOG.BBS"},
      {"hgview's TIMELOG.OLD at a root file", Program::kHgview, link("TIMELOG.OLD", "secret"), "", "TIMELOG.OLD"},
      {"HGSETUP's limits.ctl at a root file", Program::kHgsetup, link("limits.ctl", "secret"),
       "ERROR OPENING LIMITS.CTL", "limits.ctl"},
      {"HGSETUP's limits.old at a root file", Program::kHgsetup, link("limits.old", "secret2"),
       "ERROR OPENING LIMITS.OLD", "limits.old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout layout(0700, kNobody);
    if (c.program == Program::kHgsetup) {
      WriteSetupBoard(layout.board, kNobodyFile);
    } else {
      WriteBoard(layout.board, kNobodyFile, kChosen);
    }
    c.plant(layout);
    const Tree before = TreeOf(layout.top.path());
    const ProgramRun run = hg::testing::RunProgram(StartOf(c.program, layout.board));
    ExpectRun(run, c.program,
              {c.message, std::string(NameOf(c.program)) + ": " + layout.board + c.file + ": Permission denied\n"});
    EXPECT_EQ(Outside(TreeOf(layout.top.path()), layout.board), Outside(before, layout.board));
    ExpectNoSecretIn(layout.board);
  }
}

// Switched to the board's owner, a run has that user's groups and no others: a directory of
// group root lends nothing of root's group.
TEST(RootRunOverAUsersBoard, ADirectoryOfGroupRootLendsNoRightsOfThatGroup) {
  if (geteuid() != 0) GTEST_SKIP() << kNotRoot;
  struct Case {
    const char* name;
    bool linked;  // TIMELOG.BBS a link to root's file of mode 0640
  };
  for (const Case& c : {Case{"a plain board acts", false}, Case{"a link to a root 0640 file", true}}) {
    SCOPED_TRACE(c.name);
    Layout layout(0755, {kOrdinaryUser, 0, 0775});
    WriteBoard(layout.board, kNobodyFile);
    if (c.linked) {
      Write(layout.top / "log", kSecret + std::string(71, '\0'), {0, 0, 0640});
      fs::remove(layout.board + "TIMELOG.BBS");
      Link(layout.top / "log", layout.board + "TIMELOG.BBS", kOrdinaryUser);
    }
    const Tree before = TreeOf(layout.top.path());
    const ProgramRun run = hg::testing::RunProgram(StartOf(Program::kHourgate, layout.board));
    if (c.linked) {
      ExpectRun(run, Program::kHourgate,
                {"ERROR OPENING TIMELOG.BBS", "hourgate: " + layout.board + "TIMELOG.BBS: Permission denied\n"});
    } else {
      ExpectRun(run, Program::kHourgate, {nullptr, ""});
      EXPECT_EQ(hg::testing::TempDir::ReadFile(layout.board + "LIMITS.CTL"), kRewritten);
    }
    EXPECT_EQ(Outside(TreeOf(layout.top.path()), layout.board), Outside(before, layout.board));
    ExpectNoSecretIn(layout.board);
  }
}

// A root-owned directory that no one else may write is root's board, worked on as root as
// always; one that others may write is refused before anything in it is opened or made.
TEST(RootOwnedBoard, ActsOnlyWhenNoOtherUserMayWriteIt) {
  if (geteuid() != 0) GTEST_SKIP() << kNotRoot;
  struct Case {
    Program program;
    mode_t mode;
    bool acts;
  };
  const Case cases[] = {{Program::kHourgate, 0755, true},   {Program::kHourgate, 0775, false},
                        {Program::kHourgate, 0757, false},  {Program::kHourgate, 01777, false},
                        {Program::kHgsetup, 0755, true},    {Program::kHgsetup, 0770, false},
                        {Program::kHgview, 0755, true},     {Program::kHgview, 01777, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(NameOf(c.program)) + " mode " + std::to_string(c.mode));
    Layout layout(0755, {0, 0, c.mode});
    if (c.program == Program::kHgsetup) {
      WriteSetupBoard(layout.board, {0, 0, 0644});
    } else {
      WriteBoard(layout.board, {0, 0, 0644});
    }
    const Tree before = TreeOf(layout.top.path());
    const ProgramRun run = hg::testing::RunProgram(StartOf(c.program, layout.board));
    const std::string program = NameOf(c.program);
    const char* first[] = {"ERROR OPENING HOURGATE.CTL", "ERROR OPENING TIMELOG.BBS", ""};
    if (c.acts) {
      ExpectRun(run, c.program, {nullptr, ""});
      if (c.program != Program::kHgview) {
        EXPECT_EQ(OwnerOf(layout.board + (c.program == Program::kHgsetup ? "hourgate.lck" : "HOURGATE.LCK")),
                  (Owner{0, 0, 0644}));
      }
    } else {
      ExpectRun(run, c.program,
                {first[static_cast<int>(c.program)],
                 program + ": " + layout.board +
                     ": owned by root and writable by other users; give it to the board's user (chown) or run " +
                     program + " as that user\n"});
      EXPECT_EQ(TreeOf(layout.top.path()), before) << "something was created or changed";
    }
  }
}

// The owner of a directory is whom a root run becomes: the user's own groups with a user
// entry, the directory's group without one, and never root's group.
TEST(RootRunOverAUsersBoard, BecomesTheOwnerAsALoginWould) {
  if (geteuid() != 0) GTEST_SKIP() << kNotRoot;
  constexpr uid_t kNoEntry = 4242;
  ASSERT_EQ(getpwuid(kNoEntry), nullptr) << "uid 4242 has a user entry here";
  struct Case {
    const char* name;
    Owner directory;
    bool acts;
  };
  const Case cases[] = {{"nobody", kNobody, true},
                        {"no user entry, its own group", {kNoEntry, kNoEntry, 0755}, true},
                        {"no user entry, group root", {kNoEntry, 0, 0755}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout layout(0755, c.directory);
    WriteBoard(layout.board, {c.directory.uid, c.directory.gid, 0644});
    fs::remove(layout.board + "HOURGATE.TXT");
    const Tree before = TreeOf(layout.top.path());
    const ProgramRun run = hg::testing::RunProgram(StartOf(Program::kHourgate, layout.board));
    if (!c.acts) {
      ExpectRun(run, Program::kHourgate,
                {"ERROR OPENING HOURGATE.CTL", "hourgate: " + layout.board + ": owned by uid 4242, which has no user "
                                                                             "entry, and group root; run hourgate as that user\n"});
      EXPECT_EQ(TreeOf(layout.top.path()), before);
      continue;
    }
    ExpectRun(run, Program::kHourgate, {nullptr, ""});
    const gid_t group = c.directory.uid == kOrdinaryUser ? getpwuid(kOrdinaryUser)->pw_gid : c.directory.gid;
    for (const char* created : {"HOURGATE.LCK", "HOURGATE.TXT"}) {
      const Owner owner = OwnerOf(layout.board + created);
      EXPECT_EQ(owner.uid, c.directory.uid) << created;
      EXPECT_EQ(owner.gid, group) << created;
    }
  }
}

// A board its user owns, under a root timer: every file it replaces keeps the owner, group
// and mode the user gave it, and every file it creates is the user's.
TEST(RootRunOverAUsersBoard, KeepsTheBoardItsUsersOwn) {
  if (geteuid() != 0) GTEST_SKIP() << kNotRoot;
  Layout layout(0755, kNobody);
  WriteBoard(layout.board, kNobodyFile);
  for (const char* created : {"TIMELOG.BBS", "HOURGATE.TXT"}) fs::remove(layout.board + created);
  struct Kept {
    const char* name;
    Owner owner;
  };
  const Kept kept[] = {{"LIMITS.CTL", {kOrdinaryUser, kOrdinaryUser, 0640}},
                       {"HOURGATE.CTL", {kOrdinaryUser, kOrdinaryUser, 0604}},
                       {"TIMELOG.OLD", {kOrdinaryUser, kOrdinaryUser, 0660}},
                       {"LIMITS.OLD", {kOrdinaryUser, kOrdinaryUser, 0444}}};
  for (const Kept& k : kept) Give(layout.board + k.name, k.owner);
  ExpectRun(hg::testing::RunProgram(StartOf(Program::kHourgate, layout.board)), Program::kHourgate, {nullptr, ""});
  for (const Kept& k : kept) EXPECT_EQ(OwnerOf(layout.board + k.name), k.owner) << k.name;
  EXPECT_EQ(hg::testing::TempDir::ReadFile(layout.board + "LIMITS.CTL"), kRewritten);
  for (const char* created : {"TIMELOG.BBS", "HOURGATE.TXT", "HOURGATE.LCK"}) {
    EXPECT_EQ(OwnerOf(layout.board + created), kNobodyFile) << created;
  }

  // HGSETUP over the same user's board.
  Layout setup(0755, kNobody);
  WriteSetupBoard(setup.board, kNobodyFile);
  ExpectRun(hg::testing::RunProgram(StartOf(Program::kHgsetup, setup.board)), Program::kHgsetup, {nullptr, ""});
  for (const char* created : {"hourgate.ctl", "hourgate.lck", "limits.old", "timelog.old"}) {
    EXPECT_EQ(OwnerOf(setup.board + created).uid, kOrdinaryUser) << created;
  }
}

// Root's own board may hold root's links, and a link may lead into another user's
// directory; what that user keeps there, a link or a hard link to root's file, lends no
// rights.
TEST(RootOwnedBoard, AUsersLinkOrHardLinkOnTheWayIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << kNotRoot;
  struct Case {
    const char* name;
    const char* file;
    const char* message;
    std::function<std::string(const Layout&)> plant;  // gives the reason
  };
  const Case cases[] = {
      {"a user's link", "LIMITS.CTL", "ERROR OPENING LIMITS.CTL",
       [](const Layout& layout) {
         Link(layout.top / "secret", layout.top / "user/limits.ctl", kOrdinaryUser);
         return "the link " + (layout.top / "user/limits.ctl") + " belongs to uid 65534, not to this user or root";
       }},
      {"a hard link read in place", "TIMELOG.OLD", "ERROR OPENING TIMELOG.OLD",
       [](const Layout& layout) {
         fs::create_hard_link(layout.top / "secret", layout.top / "user/timelog.old");
         return std::string("has 2 hard links; a board file may have only one");
       }},
      {"a hard link read", "LIMITS.OLD", "ERROR OPENING LIMITS.OLD",
       [](const Layout& layout) {
         fs::create_hard_link(layout.top / "secret", layout.top / "user/limits.old");
         return std::string("has 2 hard links; a board file may have only one");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout layout(0755, {0, 0, 0755});
    WriteBoard(layout.board, {0, 0, 0644});
    fs::create_directory(layout.top / "user");
    Give(layout.top / "user", kNobody);
    const std::string reason = c.plant(layout);
    // Root's own link in root's board, to where the user's entry is.
    std::string name = c.file;
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    fs::remove(layout.board + c.file);
    Link(layout.top / ("user/" + name), layout.board + c.file, 0);
    const Tree before = TreeOf(layout.top.path());
    const ProgramRun run = hg::testing::RunProgram(StartOf(Program::kHourgate, layout.board));
    ExpectRun(run, Program::kHourgate, {c.message, "hourgate: " + layout.board + c.file + ": " + reason + "\n"});
    EXPECT_EQ(Outside(TreeOf(layout.top.path()), layout.board), Outside(before, layout.board));
    ExpectNoSecretIn(layout.board);
  }
}

// An ordinary user's run follows its own links and root's, and a link of another user only
// to that user's own file.
TEST(OrdinaryUsersRun, FollowsOnlyLinksWhoseOwnerLendsNoRights) {
  if (geteuid() != 0) GTEST_SKIP() << "only the superuser can make links of other users";
  struct Case {
    uid_t owner;  // of the board's LIMITS.CTL, a link to the user's shared file
    bool followed;
  };
  for (const Case& c : {Case{kOrdinaryUser, true}, Case{0, true}, Case{2, false}}) {
    SCOPED_TRACE("a link of uid " + std::to_string(c.owner));
    Layout layout(0755, kNobody);
    WriteBoard(layout.board, kNobodyFile);
    fs::create_directory(layout.top / "shared");
    Give(layout.top / "shared", kNobody);
    Write(layout.top / "shared/LIMITS.CTL", kLimits, kNobodyFile);
    fs::remove(layout.board + "LIMITS.CTL");
    Link(layout.top / "shared/LIMITS.CTL", layout.board + "LIMITS.CTL", c.owner);
    const ProgramRun run = hg::testing::RunProgram(StartOf(Program::kHourgate, layout.board, kOrdinaryUser));
    if (c.followed) {
      ExpectRun(run, Program::kHourgate, {nullptr, ""});
      EXPECT_EQ(hg::testing::TempDir::ReadFile(layout.top / "shared/LIMITS.CTL"), kRewritten);
    } else {
      ExpectRun(run, Program::kHourgate,
                {"ERROR OPENING LIMITS.CTL",
                 "hourgate: " + layout.board + "LIMITS.CTL: the link " + layout.board +
                     "LIMITS.CTL belongs to uid 2, not to this user or root\n"});
      EXPECT_EQ(hg::testing::TempDir::ReadFile(layout.top / "shared/LIMITS.CTL"), kLimits);
    }
    EXPECT_TRUE(fs::is_symlink(layout.board + "LIMITS.CTL"));
  }
}

// A root run that cannot give up root (its bounding set lacks the capabilities to switch)
// does not go on as root.
TEST(RootRunOverAUsersBoard, ASwitchThatCannotBeMadeIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << kNotRoot;
  const fs::path setpriv = "/usr/bin/setpriv";
  if (!fs::exists(setpriv)) GTEST_SKIP() << "setpriv is not installed";
  const std::vector<std::string> wrapper = {setpriv.string(), "--bounding-set=-setuid,-setgid"};
  const char* first[] = {"ERROR OPENING HOURGATE.CTL", "ERROR OPENING TIMELOG.BBS", ""};
  for (const Program program : {Program::kHourgate, Program::kHgsetup, Program::kHgview}) {
    SCOPED_TRACE(NameOf(program));
    Layout layout(0755, kNobody);
    if (program == Program::kHgsetup) {
      WriteSetupBoard(layout.board, kNobodyFile);
    } else {
      WriteBoard(layout.board, kNobodyFile);
    }
    const Tree before = TreeOf(layout.top.path());
    const ProgramRun run = hg::testing::RunProgram(StartOf(program, layout.board, std::nullopt, wrapper));
    ExpectRun(run, program,
              {first[static_cast<int>(program)], std::string(NameOf(program)) + ": " + layout.board +
                                                      ": cannot become " + NameOf(kOrdinaryUser) +
                                                      " (uid 65534): setgroups: Operation not permitted\n"});
    EXPECT_EQ(TreeOf(layout.top.path()), before);
  }
}

}  // namespace
}  // namespace hg::maintenance
