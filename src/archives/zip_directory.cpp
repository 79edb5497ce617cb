#include "archives/zip_directory.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "common/little_endian.h"
#include "files/nodelist_input.h"

namespace tabulon {
namespace {

constexpr std::string_view kEndRecord("PK\x05\x06", 4);
constexpr std::string_view kZip64Locator("PK\x06\x07", 4);
constexpr std::string_view kZip64EndRecord("PK\x06\x06", 4);
// The end record (22 bytes) and the longest comment it may carry.
constexpr std::int64_t kEndSearch = 22 + 0xFFFF;

// `size` bytes from `offset`, fewer at the end; none when the source cannot move there.
std::optional<std::string> ReadAt(ByteSource& archive, std::int64_t offset, std::size_t size) {
  if (!archive.Seek(offset, SEEK_SET)) return std::nullopt;
  return ReadHead(archive, size);
}

std::optional<std::uint64_t> Count(ByteSource& archive) {
  const std::optional<std::int64_t> size = archive.Seek(0, SEEK_END);
  if (!size) return std::nullopt;
  const std::int64_t from = *size > kEndSearch ? *size - kEndSearch : 0;
  const auto tail = ReadAt(archive, from, static_cast<std::size_t>(*size - from));
  if (!tail) return std::nullopt;
  // The last signature whose comment runs to the file's end: a comment may hold one.
  std::size_t end = tail->size();
  for (;;) {
    end = end == 0 ? std::string::npos : tail->rfind(kEndRecord, end - 1);
    if (end == std::string::npos) return std::nullopt;
    if (end + 22 <= tail->size() && end + 22 + LittleEndian(*tail, end + 20, 2) == tail->size())
      break;
  }
  const std::uint64_t entries = LittleEndian(*tail, end + 10, 2);
  if (entries != 0xFFFF || end < 20 || tail->substr(end - 20, 4) != kZip64Locator) return entries;
  const auto record =
      ReadAt(archive, static_cast<std::int64_t>(LittleEndian(*tail, end - 20 + 8, 8)), 40);
  if (!record || record->size() < 40 || !record->starts_with(kZip64EndRecord)) return entries;
  return LittleEndian(*record, 32, 8);
}

}  // namespace

std::optional<std::uint64_t> ZipMemberCount(ByteSource& archive) {
  const std::optional<std::uint64_t> count = Count(archive);
  archive.Seek(0, SEEK_SET);
  return count;
}

}  // namespace tabulon
