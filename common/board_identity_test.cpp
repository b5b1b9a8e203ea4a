// Whom a run works as, decided from the RA directory's owner, group and mode, with an
// identity double that records the account asked for and switches nothing.
#include "common/board_identity.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/identity_double.h"

namespace hg {
namespace {

using test::RecordingIdentity;

constexpr uint32_t kNobody = 65534;

// The decision comes from the directory's owner, group and mode.
TEST(WorkAsDirectoryOwner, OwnerGroupAndMode) {
  struct Case {
    const char* name;
    bool superuser;
    DirectoryOwner directory;
    std::optional<Account> asked;  // none: nothing switched
    std::string refusal;  // empty: none
    std::string owner;    // whom the run works as once switched
  };
  const std::string writable =
      "owned by root and writable by other users; give it to the board's user (chown) or run hourgate as that user";
  const Case cases[] = {
      {"an ordinary user's run", false, {kNobody, kNobody, 0777}, std::nullopt, "", ""},
      {"root's board", true, {0, 0, 0755}, std::nullopt, "", ""},
      {"root's board of another group, group may only read", true, {0, 100, 02750}, std::nullopt, "", ""},
      {"root's, group may write", true, {0, 100, 0775}, std::nullopt, writable, ""},
      {"root's, others may write", true, {0, 0, 0757}, std::nullopt, writable, ""},
      {"root's, sticky and open to all", true, {0, 0, 01777}, std::nullopt, writable, ""},
      {"a user's board: the user's own group", true, {kNobody, 0, 0700}, Account{kNobody, 77, "nobody"}, "", "nobody"},
      {"no user entry: the directory's group", true, {4242, 300, 0755}, Account{4242, 300, ""}, "", "4242"},
      {"no user entry and group root", true, {4242, 0, 0755}, std::nullopt,
       "owned by uid 4242, which has no user entry, and group root; run hourgate as that user", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingIdentity identity(c.superuser);
    identity.AddUser(kNobody, "nobody", 77);
    const WorkingAs working = WorkAsDirectoryOwner(identity, c.directory, "hourgate");
    EXPECT_EQ(working.refusal.value_or(""), c.refusal);
    EXPECT_EQ(working.refusal.has_value(), !c.refusal.empty());
    EXPECT_EQ(working.owner, c.owner);
    ASSERT_EQ(identity.asked().size(), c.asked ? 1u : 0u);
    if (!c.asked) continue;
    EXPECT_EQ(identity.asked()[0].uid, c.asked->uid);
    EXPECT_EQ(identity.asked()[0].gid, c.asked->gid);
    EXPECT_EQ(identity.asked()[0].name, c.asked->name);
  }
}

// A switch or a look-up that fails refuses, naming the user.
TEST(WorkAsDirectoryOwner, FailingSwitchOrLookUp) {
  RecordingIdentity identity(true);
  identity.AddUser(kNobody, "nobody", kNobody);
  identity.FailBecome("setgroups: Operation not permitted");
  EXPECT_EQ(WorkAsDirectoryOwner(identity, {kNobody, kNobody, 0755}, "hgsetup").refusal,
            "cannot become nobody (uid 65534): setgroups: Operation not permitted");
  EXPECT_EQ(WorkAsDirectoryOwner(identity, {4242, 300, 0755}, "hgsetup").refusal,
            "cannot become uid 4242: setgroups: Operation not permitted");

  RecordingIdentity unreadable(true);
  unreadable.SetLookUp(kNobody, {UserEntry::Outcome::kFailed, "", 0, "getpwuid_r: Input/output error"});
  EXPECT_EQ(WorkAsDirectoryOwner(unreadable, {kNobody, kNobody, 0755}, "hgview").refusal,
            "cannot become uid 65534: getpwuid_r: Input/output error");
  EXPECT_TRUE(unreadable.asked().empty());
}

// A link on the RA path is followed when root or the directory's owner owns it, or when it
// lies in a directory of root's that no one else may write; the first other one refuses.
TEST(CheckLinksOnPath, OwnerOfLinkAndOfItsDirectory) {
  struct Case {
    const char* name;
    uint32_t directory_owner;  // of the directory the walk ends in
    LinkOnPath link;
    bool followed;
  };
  const Case cases[] = {
      {"root's link in the owner's directory", kNobody, {"/home/bbs/ra", 0, kNobody, 0755}, true},
      {"the owner's link", kNobody, {"/home/bbs/ra", kNobody, kNobody, 0755}, true},
      {"another's link in root's closed directory", kNobody, {"/srv/ra", 65533, 0, 0755}, true},
      {"the owner's link to root's directory", 0, {"/home/bbs/ra", kNobody, kNobody, 0755}, false},
      {"another's link in the owner's directory", kNobody, {"/home/bbs/ra", 65533, kNobody, 0755}, false},
      {"another's link in root's directory its group may write", kNobody, {"/srv/ra", 65533, 0, 0775}, false},
      {"another's link in root's sticky directory", kNobody, {"/tmp/ra", 65533, 0, 01777}, false},
      {"another's link in another's closed directory", kNobody, {"/srv/ra", 65533, 65533, 0755}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingIdentity identity(true);
    identity.AddUser(kNobody, "nobody", kNobody);
    identity.AddUser(0, "root", 0);
    const WalkedPath walked{"/srv/board/", {{"/srv/root", 0, 0, 0755}, c.link}};
    const std::optional<std::string> refusal = CheckLinksOnPath(identity, {c.directory_owner, 0, 0755}, walked);
    if (c.followed) {
      EXPECT_EQ(refusal, std::nullopt);
      continue;
    }
    const std::string owner = c.directory_owner == 0 ? "root (uid 0)" : "nobody (uid 65534)";
    EXPECT_EQ(refusal, "the link " + c.link.path + " belongs to uid " + std::to_string(c.link.uid) +
                           ", not to root or to " + owner +
                           ", the owner of /srv/board/; give RA the directory's own path or chown -h root the link");
  }
}

// An owner without a user entry, or whose entry cannot be read, is named by uid alone.
TEST(CheckLinksOnPath, OwnerNamedByUid) {
  RecordingIdentity identity(true);
  identity.SetLookUp(4243, {UserEntry::Outcome::kFailed, "", 0, "getpwuid_r: Input/output error"});
  const WalkedPath walked{"./board/", {{"link", 65533, 4242, 0700}}};
  for (const uint32_t owner : {4242u, 4243u}) {
    EXPECT_EQ(CheckLinksOnPath(identity, {owner, 0, 0755}, walked),
              "the link link belongs to uid 65533, not to root or to uid " + std::to_string(owner) +
                  ", the owner of ./board/; give RA the directory's own path or chown -h root the link");
  }
}

}  // namespace
}  // namespace hg
