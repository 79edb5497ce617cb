/*
 * Builds an ACL as raw bytes, low byte first: a four-byte version, then eight bytes for each
 * entry, in the order given and without checks.
 */
#include "support/acl_bytes.h"

namespace tabulon::testing {
namespace {

void PutLittle(std::string& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string AclBytes(std::initializer_list<AclEntry> entries) {
  std::string bytes;
  PutLittle(bytes, 2, 4);  // the version
  for (const AclEntry& entry : entries) {
    PutLittle(bytes, entry.tag, 2);
    PutLittle(bytes, entry.permissions, 2);
    PutLittle(bytes, entry.id, 4);
  }
  return bytes;
}

}  // namespace tabulon::testing
