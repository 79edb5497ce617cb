// ACLs in the kernel's form (what the "system.posix_acl_access" and
// "system.posix_acl_default" attributes hold), written entry by entry for tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace tabulon::testing {

enum AclTag : std::uint16_t {
  kAclUserObj = 0x01,
  kAclUser = 0x02,
  kAclGroupObj = 0x04,
  kAclGroup = 0x08,
  kAclMask = 0x10,
  kAclOther = 0x20,
};

struct AclEntry {
  std::uint16_t tag;
  std::uint16_t permissions;      // 4 read, 2 write, 1 search
  std::uint32_t id = 0xFFFFFFFF;  // the user or group of a named entry
};

std::string AclBytes(std::initializer_list<AclEntry> entries);

}  // namespace tabulon::testing
