// The POSIX identity: the superuser's run becomes the board directory's owner with
// setgroups, setresgid and setresuid, as a login or cron would start it, and proves that
// the switch cannot be undone.
#include <grp.h>
#include <linux/capability.h>
#include <pwd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/board_identity.h"

namespace hg {

namespace {

std::string CallFailed(const char* call, int code) { return std::string(call) + ": " + std::strerror(code); }

// The groups of `name` in the group database, `gid` among them.
bool GroupsOf(const std::string& name, gid_t gid, std::vector<gid_t>& groups) {
  // Room for 16 groups at first: a user in 40 fails the first try, which reports 40, and fits on
  // the second. The limit of 8 tries keeps a list that never fits from looping for ever.
  int count = 16;
  for (int tries = 0; tries < 8; ++tries) {
    groups.resize(static_cast<size_t>(count));
    int found = count;
    if (getgrouplist(name.c_str(), gid, groups.data(), &found) >= 0) {
      groups.resize(static_cast<size_t>(found));
      return true;
    }
    // Too small: `found` says how many there are.
    count = found > count ? found : count * 2;
  }
  return false;
}

// Whether the effective or the permitted set still holds a capability.
bool CapabilitiesRemain() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  // Version 3 of the interface splits each set over 32-bit words, so every word has to be looked
  // at.
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  // When the sets cannot be read, the answer is that capabilities remain, so that Become fails
  // rather than go on unproved.
  if (syscall(SYS_capget, &header, data) != 0) return true;
  for (const __user_cap_data_struct& word : data) {
    if (word.effective != 0 || word.permitted != 0) return true;
  }
  return false;
}

class PosixIdentity : public Identity {
 public:
  bool IsSuperuser() override { return geteuid() == 0; }

  UserEntry LookUpUser(uint32_t uid) override {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* result = nullptr;
    for (;;) {
      const int error = getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &result);
      // The buffer doubles from 16 KiB up to 1 MiB; an entry too large even for that falls through
      // and is reported as a failure.
      if (error == ERANGE && buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
        continue;
      }
      if (error != 0) return {UserEntry::Outcome::kFailed, "", 0, CallFailed("getpwuid_r", error)};
      // A user id without an entry is no error to getpwuid_r: it returns 0 and leaves the result
      // null.
      if (result == nullptr) return {UserEntry::Outcome::kNone, "", 0, ""};
      // pw_name points into `buffer`, so the name must become a string of its own before the
      // return frees it.
      return {UserEntry::Outcome::kFound, entry.pw_name, static_cast<uint32_t>(entry.pw_gid), ""};
    }
  }

  // The order matters: groups are set while the process is still root, since giving up the user id
  // takes away the right to change them. The account must not be root's, or the last attempt to
  // regain root would succeed and be reported; WorkAsDirectoryOwner returns earlier for uid 0.
  std::string Become(const Account& account) override {
    const uid_t uid = static_cast<uid_t>(account.uid);
    const gid_t gid = static_cast<gid_t>(account.gid);
    std::vector<gid_t> groups;
    if (!account.name.empty() && !GroupsOf(account.name, gid, groups)) return "getgrouplist: too many groups";
    // With no name the list is empty, which drops the supplementary groups inherited from root.
    if (setgroups(groups.size(), groups.data()) != 0) return CallFailed("setgroups", errno);
    if (setresgid(gid, gid, gid) != 0) return CallFailed("setresgid", errno);
    // The saved id is changed too, as a process may switch back to it.
    if (setresuid(uid, uid, uid) != 0) return CallFailed("setresuid", errno);
    uid_t real = 0, effective = 0, saved = 0;
    if (getresuid(&real, &effective, &saved) != 0) return CallFailed("getresuid", errno);
    if (real != uid || effective != uid || saved != uid) return "getresuid: the user ids were not all changed";
    gid_t real_group = 0, effective_group = 0, saved_group = 0;
    if (getresgid(&real_group, &effective_group, &saved_group) != 0) return CallFailed("getresgid", errno);
    if (real_group != gid || effective_group != gid || saved_group != gid) {
      return "getresgid: the group ids were not all changed";
    }
    // This call has to fail. The -1 arguments leave the real and saved ids alone, so only the
    // effective id is tried.
    if (setresuid(static_cast<uid_t>(-1), 0, static_cast<uid_t>(-1)) == 0) return "setresuid: root could be taken back";
    if (CapabilitiesRemain()) return "capabilities remain";
    return "";
  }
};

}  // namespace

std::unique_ptr<Identity> MakeRealIdentity() { return std::make_unique<PosixIdentity>(); }

}  // namespace hg
