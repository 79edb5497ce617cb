// When the list in an ARC or ARJ archive was made: the DOS date and time of the
// archive's first file header, which unpacking gives the list it restores.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tabulon {

// The seconds after the epoch of a DOS date and time, read as local time, as the tools
// that unpack them read it; none for a date no calendar has (month or day 0).
std::optional<std::int64_t> DosTime(std::uint16_t date, std::uint16_t time);

// The time of the first file header of the ARC or ARJ archive whose first bytes are
// `head`; none when `head` ends before it or it holds no file.
std::optional<std::int64_t> OldArchiveTime(std::string_view head);

}  // namespace tabulon
