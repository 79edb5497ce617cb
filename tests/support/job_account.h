// A throwaway account for the runs that must not be root's: made with useradd when the
// tests run as root, removed with userdel when the object goes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace tabulon::testing {

class JobAccount {
 public:
  JobAccount();
  ~JobAccount();
  JobAccount(const JobAccount&) = delete;
  JobAccount& operator=(const JobAccount&) = delete;

  // The account's user and group, when it could be made.
  const std::optional<std::pair<uid_t, gid_t>>& user() const { return user_; }
  // Why there is none: not root, or useradd refused.
  const std::string& missing() const { return missing_; }
  // Gives `path` and everything in it to the account.
  void Own(const std::filesystem::path& path) const;

 private:
  std::string name_;
  std::optional<std::pair<uid_t, gid_t>> user_;
  std::string missing_;
};

}  // namespace tabulon::testing
