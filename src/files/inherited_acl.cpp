/*
 * Works on a copy of the default ACL in one pass: the owner and other entries are cut to the mode
 * as they are met, and the mode is cut to them in turn. The group bits wait until the pass has
 * shown whether there is a mask. The ACL is handed back only when it says more than the mode bits
 * can.
 */
#include "files/inherited_acl.h"

#include <cstddef>
#include <cstdint>

#include "common/little_endian.h"

namespace tabulon {
namespace {

// The kernel's form: a 4-byte version, then 8-byte entries of a 2-byte tag, 2-byte
// permissions and a 4-byte id, all little-endian.
constexpr std::uint32_t kVersion = 2;
constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kEntrySize = 8;
enum Tag : std::uint16_t {
  kUserObj = 0x01,
  kUser = 0x02,
  kGroupObj = 0x04,
  kGroup = 0x08,
  kMask = 0x10,
  kOther = 0x20,
};

// Overwrites the two permission bytes after the entry's tag, low byte first; tag and id stay as
// they are.
void WritePermissions(std::string& acl, std::size_t entry, unsigned permissions) {
  acl[kHeaderSize + entry * kEntrySize + 2] = static_cast<char>(permissions & 7);
  acl[kHeaderSize + entry * kEntrySize + 3] = 0;
}

}  // namespace

std::optional<InheritedAcl> InheritAcl(std::string_view default_acl, unsigned mode) {
  if (default_acl.size() < kHeaderSize || (default_acl.size() - kHeaderSize) % kEntrySize != 0 ||
      LittleEndian(default_acl, 0, 4) != kVersion)
    return std::nullopt;
  std::string acl(default_acl);
  const std::size_t entries = (acl.size() - kHeaderSize) / kEntrySize;
  std::optional<std::size_t> group_obj, mask;
  bool named = false;  // entries beyond what the mode bits hold
  mode &= 0777;
  for (std::size_t e = 0; e < entries; ++e) {
    const std::size_t at = kHeaderSize + e * kEntrySize;
    const unsigned tag = LittleEndian(acl, at, 2);
    unsigned permissions = LittleEndian(acl, at + 2, 2) & 7;
    switch (tag) {
      case kUserObj:
        permissions &= mode >> 6;
        mode = (mode & 077) | (permissions << 6);
        WritePermissions(acl, e, permissions);
        break;
      case kUser:
      case kGroup:
        named = true;
        break;
      case kGroupObj:
        group_obj = e;
        break;
      case kMask:
        mask = e;
        named = true;
        break;
      case kOther:
        // The entry's value has three bits at most, so the mode's higher bits drop out here.
        permissions &= mode;
        mode = (mode & 0770) | permissions;
        WritePermissions(acl, e, permissions);
        break;
      default:
        return std::nullopt;
    }
  }
  // The group bits are the mask's where there is one, else the owning group's.
  const std::optional<std::size_t> group_bits = mask ? mask : group_obj;
  // A header with no entries ends here too.
  if (!group_bits) return std::nullopt;
  // With mode 0666 and a mask of 5, 5 & 6 leaves 4; the owning group's own entry then stays uncut.
  const unsigned permissions =
      LittleEndian(acl, kHeaderSize + *group_bits * kEntrySize + 2, 2) & (mode >> 3) & 7;
  mode = (mode & 0707) | (permissions << 3);
  WritePermissions(acl, *group_bits, permissions);
  InheritedAcl inherited;
  inherited.mode = mode;
  if (named) inherited.access_acl = std::move(acl);
  return inherited;
}

}  // namespace tabulon
