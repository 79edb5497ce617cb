// What a file made in a folder with a default ACL gets from it, as open(2) gives it:
// the default ACL with its owner, mask and other entries cut to the mode asked for.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tabulon {

struct InheritedAcl {
  unsigned mode = 0;                      // the permission bits (0777)
  std::optional<std::string> access_acl;  // nothing when the mode says it all
};

// `default_acl` is the folder's default ACL in the kernel's form (what the
// "system.posix_acl_default" attribute holds), `mode` the mode the file is made with;
// the umask plays no part. Nothing when `default_acl` is no such ACL.
std::optional<InheritedAcl> InheritAcl(std::string_view default_acl, unsigned mode);

}  // namespace tabulon
