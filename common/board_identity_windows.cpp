// Windows has no superuser that starts programs on other users' behalf: a run always works
// as the user who started it, and nothing here is ever asked to switch.
#include "common/board_identity.h"

namespace hg {

namespace {

class WindowsIdentity : public Identity {
 public:
  bool IsSuperuser() override { return false; }
  UserEntry LookUpUser(uint32_t) override { return {UserEntry::Outcome::kFailed, "", 0, "no user ids on Windows"}; }
  std::string Become(const Account&) override { return "no user ids on Windows"; }
};

}  // namespace

std::unique_ptr<Identity> MakeRealIdentity() { return std::make_unique<WindowsIdentity>(); }

}  // namespace hg
