#include "archives/archive_kind.h"

namespace tabulon {
namespace {

constexpr std::string_view kZip("PK\x03\x04", 4);
constexpr std::string_view kSevenZip("7z\xBC\xAF\x27\x1C", 6);
constexpr std::string_view kRar("Rar!\x1A\x07", 6);
constexpr std::string_view kArj("\x60\xEA", 2);

// The input reads no more than kSignatureLength bytes to tell an archive.
static_assert(kZip.size() <= kSignatureLength && kSevenZip.size() <= kSignatureLength &&
              kRar.size() <= kSignatureLength && kArj.size() <= kSignatureLength);

}  // namespace

ArchiveKind KindOfFile(std::string_view head) {
  for (const std::string_view signature : {kZip, kSevenZip, kRar})
    if (head.starts_with(signature)) return ArchiveKind::kReadable;
  if (head.starts_with(kArj)) return ArchiveKind::kUnreadable;
  // ARC: 0x1A, then the method byte 0x01 to 0x1F. A lone 0x1A is an empty list.
  if (head.size() >= 2 && head[0] == '\x1a' && head[1] >= '\x01' && head[1] <= '\x1f')
    return ArchiveKind::kUnreadable;
  return ArchiveKind::kNone;
}

}  // namespace tabulon
