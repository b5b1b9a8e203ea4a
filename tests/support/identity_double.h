// An identity for whole runs in-process: it answers as configured and records every account
// a run asks to become, switching nothing, so that the test process keeps its own ids.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/board_identity.h"

namespace hg::testing {

class RecordingIdentity : public Identity {
 public:
  RecordingIdentity() = default;
  explicit RecordingIdentity(bool superuser) : superuser_(superuser) {}

  bool IsSuperuser() override { return superuser_; }
  // The entry set for `uid` by AddUser, else none.
  UserEntry LookUpUser(uint32_t uid) override;
  // Records the account and calls the hook set with OnBecome; returns the failure set with
  // FailBecome, else success.
  std::string Become(const Account& account) override;

  void AddUser(uint32_t uid, const std::string& name, uint32_t gid);
  void SetLookUp(uint32_t uid, const UserEntry& entry) { users_[uid] = entry; }
  void OnBecome(std::function<void()> hook) { hook_ = std::move(hook); }
  void FailBecome(const std::string& failure) { failure_ = failure; }
  const std::vector<Account>& asked() const { return asked_; }

 private:
  bool superuser_ = false;
  std::map<uint32_t, UserEntry> users_;
  std::function<void()> hook_;
  std::string failure_;
  std::vector<Account> asked_;
};

}  // namespace hg::testing
