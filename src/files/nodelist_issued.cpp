#include "files/nodelist_issued.h"

#include <cstdio>
#include <optional>

#include "common/failure.h"
#include "files/input_file.h"
#include "files/nodelist_input.h"
#include "files/old_archive_time.h"

namespace tabulon {
namespace {

// Enough for an ARJ main header at its largest, its comment and the first file header.
constexpr std::size_t kHeadLength = 8 * 1024;

std::optional<std::int64_t> StoredTime(const ArchiveReader& archives, FileSource& file,
                                       std::string_view on_disk, std::string_view member_pattern,
                                       Candidate& candidate) {
  const std::string head = ReadHead(file, kHeadLength);
  switch (archives.KindOf(std::string_view(head).substr(0, kSignatureLength))) {
    case ArchiveKind::kNone:
      return std::nullopt;
    case ArchiveKind::kUnreadable:
      candidate.archive = true;
      return OldArchiveTime(head);
    case ArchiveKind::kReadable:
      candidate.archive = true;
      // A build or a machine that reads no archives raises 73 here: the archive keeps
      // its own time, and the open of the chosen one tells.
      if (!file.Seek(0, SEEK_SET)) return std::nullopt;
      return archives.OpenMember(file, on_disk, member_pattern)->modified();
  }
  return std::nullopt;
}

}  // namespace

void ReadIssueTime(FileSystem& files, BreakSignals& breaks, const ArchiveReader& archives,
                   std::string_view on_disk, std::string_view member_pattern,
                   Candidate& candidate) {
  try {
    const auto file = OpenNamedFile(files, breaks, on_disk, on_disk);
    // Another file under the name since the search: the open of the chosen one tells.
    if (file->id() != candidate.stat.id) return;
    if (const auto stored = StoredTime(archives, *file, on_disk, member_pattern, candidate))
      candidate.issued = *stored;
  } catch (const Failure&) {
    // Reading the chosen candidate raises what is wrong with it.
  }
}

}  // namespace tabulon
