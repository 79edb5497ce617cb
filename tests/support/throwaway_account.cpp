/*
 * Construction runs useradd as root and reads the new ids back from the password database;
 * destruction runs userdel only if all of that succeeded.
 */
#include "support/throwaway_account.h"

#include <pwd.h>
#include <unistd.h>

#include "support/batch_process.h"

namespace tabulon::testing {
namespace {

BatchResult RunTool(const char* tool, std::vector<std::string> arguments) {
  BatchOptions options;
  options.directory = "/";
  options.program = tool;
  options.arguments = std::move(arguments);
  return RunBatch(options);
}

}  // namespace

ThrowawayAccount::ThrowawayAccount(std::string_view role)
    : name_("tabulon-" + std::string(role) + "-" + std::to_string(getpid())) {
  if (geteuid() != 0) {
    why_ = "only root may add an account";
    return;
  }
  if (access("/usr/sbin/useradd", X_OK) != 0) {
    why_ = "no /usr/sbin/useradd here";
    return;
  }
  const BatchResult added = RunTool(
      "/usr/sbin/useradd",
      {"--system", "--user-group", "--no-create-home", "--shell", "/usr/sbin/nologin", name_});
  // The lookup is made only after exit status 0, so null covers both a failed useradd and a name
  // not found; the second reads "ended with 0".
  const passwd* entry = added.status == 0 ? getpwnam(name_.c_str()) : nullptr;
  if (entry == nullptr) {
    why_ = "useradd " + name_ + " ended with " + std::to_string(added.status) + ": " + added.err;
    return;
  }
  uid_ = entry->pw_uid;
  gid_ = entry->pw_gid;
  // Set last, so after an early return the destructor runs nothing.
  made_ = true;
}

ThrowawayAccount::~ThrowawayAccount() {
  if (made_) RunTool("/usr/sbin/userdel", {name_});
}

}  // namespace tabulon::testing
