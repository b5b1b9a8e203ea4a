/*
 * Settles which account a run uses on a board before any work is done there. EnterBoard opens the
 * directory, checks the links walked on the way, and only then lets WorkAsDirectoryOwner switch
 * ids, since that switch is permanent. Refusals come back as text for the caller to report, while
 * a directory that fails to open goes through FailOn.
 */
#include "common/board_identity.h"

#include <utility>

#include "common/failure.h"
#include "common/host.h"

namespace hg {

namespace {

// Group and others may not write: 022.
constexpr uint32_t kWritableByOthers = 0022;

WorkingAs Refused(std::string refusal) { return {std::move(refusal), ""}; }

}  // namespace

WorkingAs WorkAsDirectoryOwner(Identity& identity, const DirectoryOwner& directory,
                               std::string_view program) {
  if (!identity.IsSuperuser()) return {};
  const std::string uid = std::to_string(directory.uid);
  if (directory.uid == 0) {
    // Mode 0755 & 022 is 0, so root is kept; 0775 & 022 is 020, so the run is refused.
    if ((directory.mode & kWritableByOthers) == 0) return {};
    return Refused("owned by root and writable by other users; give it to the board's user (chown) or run " +
           std::string(program) + " as that user");
  }
  const UserEntry entry = identity.LookUpUser(directory.uid);
  // Starts as an owner without a user entry: the directory's group and no name. Only kFound
  // replaces these.
  Account account{directory.uid, directory.gid, ""};
  std::string who = "uid " + uid;
  switch (entry.outcome) {
    // A failed lookup is not taken for a missing user; going on would use the directory's group on
    // a guess.
    case UserEntry::Outcome::kFailed:
      return Refused("cannot become " + who + ": " + entry.error);
    case UserEntry::Outcome::kNone:
      // The directory's group is all there is to go by; root's group would lend root's files.
      if (directory.gid == 0) {
        return Refused("owned by uid " + uid + ", which has no user entry, and group root; run " +
                       std::string(program) + " as that user");
      }
      break;
    case UserEntry::Outcome::kFound:
      account.gid = entry.gid;
      account.name = entry.name;
      who = entry.name + " (uid " + uid + ")";
      break;
  }
  const std::string failed = identity.Become(account);
  if (!failed.empty()) return Refused("cannot become " + who + ": " + failed);
  // The owner must not be empty here, as EnterBoard reads an empty one as ids kept and announces
  // no switch.
  return {std::nullopt, account.name.empty() ? uid : account.name};
}

std::optional<std::string> CheckLinksOnPath(Identity& identity, const DirectoryOwner& directory, const WalkedPath& walked) {
  for (const LinkOnPath& link : walked.links) {
    if (link.uid == 0 || link.uid == directory.uid) continue;
    // A stranger's link in a root-owned directory of mode 01777 is refused, because 01777 & 022 is
    // 022.
    if (link.parentUid == 0 && (link.parentMode & kWritableByOthers) == 0) continue;
    // This lookup only words the message; if it finds no user, the refusal stands and names the
    // bare uid.
    const UserEntry entry = identity.LookUpUser(directory.uid);
    const std::string uid = "uid " + std::to_string(directory.uid);
    const std::string owner = entry.outcome == UserEntry::Outcome::kFound ? entry.name + " (" + uid + ")" : uid;
    return "the link " + link.path + " belongs to uid " + std::to_string(link.uid) + ", not to root or to " + owner +
           ", the owner of " + walked.directory + "; give RA the directory's own path or chown -h root the link";
  }
  return std::nullopt;
}

std::optional<Refusal> EnterBoard(Host& host, FileWork& work, const std::string& directory, std::string_view program) {
  DirectoryOwner owner;
  WalkedPath walked;
  // Without superuser rights no walk is requested, so CheckLinksOnPath has no links to judge.
  const IoStatus status = host.fs.OpenBoard(directory, owner, host.identity.IsSuperuser() ? &walked : nullptr);
  if (!status.ok()) FailOn(directory, status.error, status.code);
  if (std::optional<std::string> links = CheckLinksOnPath(host.identity, owner, walked)) {
    return Refusal{directory, std::move(*links)};
  }
  const WorkingAs working = WorkAsDirectoryOwner(host.identity, owner, program);
  if (!working.owner.empty()) work.WorkAs("working as " + working.owner + ", the owner of " + directory);
  if (working.refusal) return Refusal{directory, *working.refusal};
  return std::nullopt;
}

}  // namespace hg
