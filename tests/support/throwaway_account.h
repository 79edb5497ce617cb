// An account made for one test with useradd, with a group of its own of the same name,
// no home and no login, and removed with userdel when the test is done with it.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace tabulon::testing {

class ThrowawayAccount {
 public:
  // Named after `role` and the test's process ("tabulon-web-4711"), so that tests run
  // at once never meet.
  explicit ThrowawayAccount(std::string_view role);
  ~ThrowawayAccount();
  ThrowawayAccount(const ThrowawayAccount&) = delete;
  ThrowawayAccount& operator=(const ThrowawayAccount&) = delete;

  // False when it could not be made (not root, no useradd); `why` then says what happened.
  bool made() const { return made_; }
  const std::string& why() const { return why_; }
  const std::string& name() const { return name_; }
  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }

 private:
  std::string name_;
  std::string why_;
  bool made_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

}  // namespace tabulon::testing
