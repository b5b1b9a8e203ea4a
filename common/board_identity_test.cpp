// Whom a run works as, decided from the RA directory's owner, group and mode, with an
// identity double that records the account asked for and switches nothing.
#include "common/board_identity.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/identity_double.h"

namespace hg {
namespace {

using testing::RecordingIdentity;

constexpr uint32_t kNobody = 65534;

// Each row gets a fresh double, so asked() holds only that row's requests. An empty text means the
// run may go on, switched or not, so the account asked for is checked separately.
TEST(WorkAsDirectoryOwner, DecidesFromTheDirectorysOwnerGroupAndMode) {
  struct Case {
    const char* name;
    bool superuser;
    DirectoryOwner directory;
    std::optional<Account> asked;  // none: nothing switched
    std::string refusal;
  };
  const std::string writable =
      "owned by root and writable by other users; give it to the board's user (chown) or run hourgate as that user";
  // The modes are octal: 02750 gives the group no write bit, so root's board passes, while 0775
  // lets the group write and 0757 lets others. With 01777, the sticky bit does not excuse a
  // directory open to all.
  const Case cases[] = {
      {"an ordinary user's run", false, {kNobody, kNobody, 0777}, std::nullopt, ""},
      {"root's board", true, {0, 0, 0755}, std::nullopt, ""},
      {"root's board of another group, group may only read", true, {0, 100, 02750}, std::nullopt, ""},
      {"root's, group may write", true, {0, 100, 0775}, std::nullopt, writable},
      {"root's, others may write", true, {0, 0, 0757}, std::nullopt, writable},
      {"root's, sticky and open to all", true, {0, 0, 01777}, std::nullopt, writable},
      {"a user's board: the user's own group", true, {kNobody, 0, 0700}, Account{kNobody, 77, "nobody"}, ""},
      {"no user entry: the directory's group", true, {4242, 300, 0755}, Account{4242, 300, ""}, ""},
      {"no user entry and group root", true, {4242, 0, 0755}, std::nullopt,
       "owned by uid 4242, which has no user entry, and group root; run hourgate as that user"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingIdentity identity(c.superuser);
    // Group 77 differs from the directory's group 0 in this user's row, so 77 can only come from
    // the user entry. Uid 4242 is not added, which leaves the directory's group: 300 is taken, 0
    // is refused.
    identity.AddUser(kNobody, "nobody", 77);
    EXPECT_EQ(WorkAsDirectoryOwner(identity, c.directory, "hourgate"), c.refusal);
    // A wrong count ends the test here, because asked()[0] below needs an element.
    ASSERT_EQ(identity.asked().size(), c.asked ? 1u : 0u);
    if (!c.asked) continue;
    EXPECT_EQ(identity.asked()[0].uid, c.asked->uid);
    EXPECT_EQ(identity.asked()[0].gid, c.asked->gid);
    EXPECT_EQ(identity.asked()[0].name, c.asked->name);
  }
}

TEST(WorkAsDirectoryOwner, ASwitchOrALookUpThatFailsRefusesNamingTheUser) {
  RecordingIdentity identity(true);
  identity.AddUser(kNobody, "nobody", kNobody);
  identity.FailBecome("setgroups: Operation not permitted");
  EXPECT_EQ(WorkAsDirectoryOwner(identity, {kNobody, kNobody, 0755}, "hgsetup"),
            "cannot become nobody (uid 65534): setgroups: Operation not permitted");
  // The failure set above still holds; without a user entry the refusal has only the uid to name.
  EXPECT_EQ(WorkAsDirectoryOwner(identity, {4242, 300, 0755}, "hgsetup"),
            "cannot become uid 4242: setgroups: Operation not permitted");

  RecordingIdentity unreadable(true);
  // A failed look-up differs from a missing entry: it refuses instead of falling back to the
  // directory's group, before any switch is asked for.
  unreadable.SetLookUp(kNobody, {UserEntry::Outcome::kFailed, "", 0, "getpwuid_r: Input/output error"});
  EXPECT_EQ(WorkAsDirectoryOwner(unreadable, {kNobody, kNobody, 0755}, "hgview"),
            "cannot become uid 65534: getpwuid_r: Input/output error");
  EXPECT_TRUE(unreadable.asked().empty());
}

}  // namespace
}  // namespace hg
