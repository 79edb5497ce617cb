#include "support/job_account.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace tabulon::testing {

namespace fs = std::filesystem;

JobAccount::JobAccount() : name_("tbjob" + std::to_string(getpid())) {
  if (geteuid() != 0) {
    missing_ = "the tests do not run as root, so no account can be made";
    return;
  }
  const std::string command =
      "useradd --system --no-create-home --shell /usr/sbin/nologin " + name_ + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    missing_ = "useradd could not make an account";
    return;
  }
  if (const passwd* entry = getpwnam(name_.c_str())) user_ = {{entry->pw_uid, entry->pw_gid}};
  if (!user_) missing_ = "the account made is not found";
}

JobAccount::~JobAccount() {
  if (missing_ == "useradd could not make an account" || geteuid() != 0) return;
  const std::string command = "userdel " + name_ + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) {
    // Nothing more to do: a stale system account harms no later run.
  }
}

void JobAccount::Own(const fs::path& path) const {
  if (!user_) return;
  const auto give = [&](const fs::path& entry) {
    if (lchown(entry.c_str(), user_->first, user_->second) != 0) {
      // The run then meets a refusal the case did not mean; its line shows it.
    }
  };
  give(path);
  for (const auto& entry : fs::recursive_directory_iterator(path)) give(entry.path());
}

}  // namespace tabulon::testing
