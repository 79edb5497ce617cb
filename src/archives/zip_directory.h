// How many members a ZIP archive's central directory lists, read from its end record
// (and the ZIP64 one it points to), so that an archive too large to index is refused
// before the archive library indexes it.
#pragma once

#include <cstdint>
#include <optional>

#include "files/byte_source.h"

namespace tabulon {

// The member count of the ZIP archive `archive` reads, none when no end record is
// found; `archive` is left at its start.
std::optional<std::uint64_t> ZipMemberCount(ByteSource& archive);

}  // namespace tabulon
