// The one line per event that a run writes to standard error, each "tabulon: ..."
// without its line end, and every name in them shown safely (control bytes, bytes that
// are not UTF-8 and the C1 controls as \xHH).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/failure.h"
#include "common/text.h"
#include "files/nodelist_search.h"
#include "platform/file_system.h"

namespace tabulon {

struct Session;

// What names a failure before any file was named.
inline constexpr std::string_view kNoConfigurationNamed = "(no configuration named)";
// What names the log itself when its stream cannot be written.
inline constexpr std::string_view kStandardOutput = "(standard output)";
// What the line of a failure that came after the new page was put in place ends with.
inline constexpr std::string_view kPagePublished = "the page was published";

// `name` with each byte below 0x20, 0x7F, each byte that is not part of a well-formed
// UTF-8 character and each byte of U+0080..U+009F written as \xHH (two upper-case hex
// digits), so that no name read from a disk can end a log line or move a terminal.
Text ShownName(std::string_view name);
// How ShownName shows the character or byte at `at` of `name` (`at` < its size): in
// `room` or as a view of `name`; moves `at` past it. Takes no memory, for the report
// written before the run is set up.
std::string_view ShownPiece(std::string_view name, std::size_t& at, std::array<char, 8>& room);
// ShownName, in single quotes when a blank begins or ends the path, or one of its
// names or its base name before the extension, so that the blank shows.
Text ShownPath(std::string_view path);

// "tabulon: FILE[, line N]: MESSAGE (error N)[: DETAIL]": FILE as the failure found it
// on disk (kNoConfigurationNamed for none), the line of that file when the failure has
// one, and DETAIL the failure's own detail, the system's words for its errno and its
// notes, in that order, apart by "; ". Resolves nothing.
Text FailureLine(const Failure& failure);
// "tabulon: stopped by SIGTERM; the page was not replaced" (or "was published" for a
// signal that came after the page was put in place).
Text StoppedLine(int signal, bool published);
// "tabulon: warning: N files match PATTERN; reading NAME, the newest".
Text CandidatesLine(int files, std::string_view pattern, std::string_view name);
// "tabulon: warning: NAME is a link made by USER; passed over" (USER the login name, else
// the number), or for a link to what is no regular file "... NAME is a link to no
// regular file; passed over".
Text PassedOverLine(std::string_view name, const PassedOver& passed, std::string_view user);
// The login name of the user `uid`, or its number when the user database has none.
Text UserShown(FileSystem& files, std::uint32_t uid);
// "tabulon: warning: PATH: could not remove the old page (MESSAGE)".
Text OldPageLine(std::string_view path, std::string_view message);
// "tabulon: warning: FOLDER: could not put the folder on the disk after the rename
// (MESSAGE)": the page is in place, but a power cut now could bring the old one back.
Text FolderNotOnDiskLine(std::string_view folder, std::string_view message);

// "SIGTERM" and the like; "signal N" for a number without a name.
Text SignalName(int signal);
// The nodelist's path, with the name it has on disk; for an archive, the member read
// after it: "nl/NODELIST.Z58 (NODELIST.358)".
Text NodelistName(const Session& session);

}  // namespace tabulon
