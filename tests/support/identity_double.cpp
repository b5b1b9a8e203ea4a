/*
 * Answers lookups from a map keyed by uid and keeps requested accounts in call order.
 */
#include "tests/support/identity_double.h"

namespace hg::testing {

UserEntry RecordingIdentity::LookUpUser(uint32_t uid) {
  const auto found = users_.find(uid);
  return found == users_.end() ? UserEntry{} : found->second;
}

std::string RecordingIdentity::Become(const Account& account) {
  asked_.push_back(account);
  // The hook already finds the account in asked(), and runs even when a failure is set.
  if (hook_) hook_();
  return failure_;
}

void RecordingIdentity::AddUser(uint32_t uid, const std::string& name, uint32_t gid) {
  users_[uid] = UserEntry{UserEntry::Outcome::kFound, name, gid, ""};
}

}  // namespace hg::testing
