// Test nodelists with a correct checksum in line 1 (support/xmodem_crc.h), and file
// times set for the candidate choice.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "support/xmodem_crc.h"

namespace tabulon::testing {

// `nodelist` with the number that ends its line 1 (": NNNNN") replaced by the checksum
// of its data (every byte after line 1's line end up to the first 0x1A), five digits;
// unchanged when line 1 ends in no such number.
std::string WithChecksum(std::string_view nodelist);

// Sets the file's modification time to `seconds` and `nanoseconds` after the epoch
// (utimensat).
void SetModified(const std::filesystem::path& path, std::int64_t seconds,
                 std::int64_t nanoseconds = 0);

}  // namespace tabulon::testing
