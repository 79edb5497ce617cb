// What a 7-Zip archive's header lists, read before the archive library indexes it: the
// next header's place and size, and the members, folders and streams it lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/byte_source.h"

namespace tabulon {

// The header that a 7-Zip archive's signature header points to.
struct SevenZipNextHeader {
  std::uint64_t offset = 0;  // where it begins, counted from the end of the signature header
  bool packed = false;       // a description of the packed stream that holds the header
  // What it unpacks to: its own size when plain; the sizes its description states when
  // packed, none when that description cannot be parsed.
  std::optional<std::uint64_t> unpacked;
  std::string bytes;  // read only when it is at most as large as asked
};

// The next header of the 7-Zip archive `archive` reads, its bytes read when it takes
// at most `most` bytes. None when the signature header cannot be read, when it or the
// next header fails its CRC-32, or when the next header is neither plain nor packed: the
// archive library refuses those too.
// `archive` is read from its start and left there.
std::optional<SevenZipNextHeader> ReadSevenZipNextHeader(ByteSource& archive, std::uint64_t most);

// A plain header that lists the first folder of a packed header's description, whose
// output is the header, as one member named "header": read over the archive in place of
// its own next header, behind SevenZipSignatureHeader(offset, it), the archive library
// unpacks the header by whatever method packed it. None for a description that cannot
// be parsed, or that splits its output into streams.
std::optional<std::string> SevenZipHeaderAsMember(std::string_view description);

// A signature header for `header` placed `offset` bytes after it.
std::string SevenZipSignatureHeader(std::uint64_t offset, std::string_view header);

// What the archive library keeps an entry in memory for once it indexes a header.
struct SevenZipCounts {
  std::uint64_t members = 0;
  std::uint64_t folders = 0;
  std::uint64_t pack_streams = 0;
  std::uint64_t unpack_streams = 0;
  friend bool operator==(const SevenZipCounts&, const SevenZipCounts&) = default;
};

// The counts a plain header (its first byte 0x01) states, read as the archive library
// reads them; none for a header it cannot parse. The counts are as stated, not checked
// against the bytes that should describe them.
std::optional<SevenZipCounts> SevenZipHeaderCounts(std::string_view header);

}  // namespace tabulon
