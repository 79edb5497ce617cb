// When a candidate's list was issued: a plain list's modification time, or the time an
// archive stores for the list in it, which unpacking gives the list it restores.
#pragma once

#include <string_view>

#include "files/archive_reader.h"
#include "files/nodelist_search.h"
#include "platform/break_signals.h"
#include "platform/file_system.h"

namespace tabulon {

// Reads the first bytes of the candidate `on_disk` names: an archive (as `archives` tells
// it) is marked so, and
// its issue time becomes the stored time of the member `member_pattern` finds (ZIP,
// 7-Zip, RAR) or of its first file (ARC, ARJ). What cannot be read, an archive that
// stores no time or a file that cannot be opened, keeps the file's own time.
void ReadIssueTime(FileSystem& files, BreakSignals& breaks, const ArchiveReader& archives,
                   std::string_view on_disk, std::string_view member_pattern, Candidate& candidate);

}  // namespace tabulon
