// What the nodelist's input asks of archives: what a file's first bytes say it is, and
// the member a readable archive holds. The run hands in the archives library's reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "files/byte_source.h"

namespace tabulon {

// A plain list, an archive this program unpacks, or an archive kind it does not.
enum class ArchiveKind { kNone, kReadable, kUnreadable };

// The most bytes any archive's signature needs: the head a file's kind is told from.
inline constexpr std::size_t kSignatureLength = 6;

// An archive's member read as a stream, with what its header says of it.
class MemberSource : public ByteSource {
 public:
  // The member's name as the archive stores it, folders and all.
  virtual const std::string& name() const = 0;
  // Its stored modification time, seconds after the epoch; none when it stores none.
  virtual std::optional<std::int64_t> modified() const = 0;
};

class ArchiveReader {
 public:
  virtual ~ArchiveReader() = default;
  // What a file whose first bytes (up to kSignatureLength of them) are `head` is.
  virtual ArchiveKind KindOf(std::string_view head) const = 0;
  // A source of the first member matching `member_pattern` of the readable archive that
  // `archive` reads from its start; a failure names `archive_path`.
  virtual std::unique_ptr<MemberSource> OpenMember(ByteSource& archive,
                                                   std::string_view archive_path,
                                                   std::string_view member_pattern) const = 0;
};

}  // namespace tabulon
