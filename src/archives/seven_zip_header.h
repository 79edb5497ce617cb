// How many bytes a 7-Zip archive's header unpacks to, read from its signature header and,
// for a packed header, the streams info that states its unpacked size, so that an archive
// too large to index is refused before the archive library decodes its header.
#pragma once

#include <cstdint>
#include <optional>

#include "files/byte_source.h"

namespace tabulon {

// The unpacked size of the header of the 7-Zip archive `archive` reads: the next
// header's own size when it is stored plain (or too large to be the small description
// of a packed one), else the larger of that size and the unpacked size of the streams it
// describes. None when the signature header or the description cannot be parsed or
// fail their CRC-32. `archive` is read from its start and left there.
std::optional<std::uint64_t> SevenZipHeaderSize(ByteSource& archive);

}  // namespace tabulon
