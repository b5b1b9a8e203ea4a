// Whom a run works as. A run started by the superuser works on a board as the board
// directory's owner, as RA itself runs, so that no link, hard link or file name that the
// board's user made can lend it root's rights: it keeps root only for a directory that root
// owns and that no one else may write, and refuses a root-owned directory that others may
// write. Any other run works as whoever started it.
//
// The decision is made here from what the directory's descriptor gives (see
// FileSystem::OpenBoard); the switch itself goes through the Identity of the Host, a real
// one per platform and, in tests, a double that records the account asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_system.h"
#include "common/file_work.h"
#include "common/refusal.h"

namespace hg {

struct Host;

// What the user database holds for one user id.
struct UserEntry {
  enum class Outcome { kFound, kNone, kFailed };
  Outcome outcome = Outcome::kNone;
  std::string name;
  uint32_t gid = 0;
  std::string error;  // for kFailed: "<call>: <system reason>"
};

// The account a superuser's run becomes for good.
struct Account {
  uint32_t uid = 0;
  uint32_t gid = 0;
  // The user's name, whose groups in the group database become the supplementary groups;
  // empty for an owner with no user entry, who gets none.
  std::string name;
};

class Identity {
 public:
  virtual ~Identity() = default;
  // Whether the run's effective user is the superuser (never on Windows).
  virtual bool IsSuperuser() = 0;
  virtual UserEntry LookUpUser(uint32_t uid) = 0;
  // Switches every user and group id of the process to `account`, for good, and checks that
  // no way back to root and no capability is left. Empty when done, else what failed:
  // "<call>: <system reason>" or "capabilities remain".
  virtual std::string Become(const Account& account) = 0;
};

// The identity of the process itself.
std::unique_ptr<Identity> MakeRealIdentity();

// Whom a run works as on a board.
struct WorkingAs {
  // Nothing when the run may go on; else the refusal, a text that follows "<RA directory>: ".
  std::optional<std::string> refusal;
  // The owner a superuser's run switched to, by name, else by uid; empty when it kept its ids.
  std::string owner;
};

// Decides whom a run works as for a directory of this owner and switches when it must.
WorkingAs WorkAsDirectoryOwner(Identity& identity, const DirectoryOwner& directory,
                               std::string_view program);

// A superuser's run, which walks the RA path, follows a link on it only when root owns it,
// when the directory's owner owns it, or when it lies in a directory of root's that no one
// else may write: another user's link would steer the run to a directory of that user's
// choosing, to work there as its owner or as root. Nothing when every link may be followed;
// else the refusal, a text that follows "<RA directory>: ".
std::optional<std::string> CheckLinksOnPath(Identity& identity, const DirectoryOwner& directory, const WalkedPath& walked);

// Opens the RA directory `directory` for the run (the first thing a program does with a
// board), in a superuser's run walked and its links checked, and works as its owner, whom
// `work` is told of. A directory that cannot be opened, one missing or no directory, fails
// naming it with the system's reason; a refusal is returned, about the directory, with
// nothing opened or created.
std::optional<Refusal> EnterBoard(Host& host, FileWork& work, const std::string& directory, std::string_view program);

}  // namespace hg
