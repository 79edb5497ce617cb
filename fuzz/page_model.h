// What a page may hold, written down independently of the converter: the fixed
// lines around the table, the template lines, and the grammar of a table row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace tabulon::fuzz {

// Each with its CR LF.
std::vector<std::string> TableHeadLines();
std::vector<std::string> TableFootLines(const Date& today);

// The lines a template adds to the page, each with CR LF, as far as they can be
// copied; `complete` is false when a line too long to copy stopped the copy.
struct TemplateCopy {
  std::vector<std::string> lines;
  bool complete = true;
};
TemplateCopy CopiedTemplate(std::string_view file);

// The first `count` lines joined (all when count is past the end).
std::string Joined(const std::vector<std::string>& lines,
                   std::size_t count = static_cast<std::size_t>(-1));

// Splits the bytes between the column-header row and the credit row into table
// rows, each with its CR LF. Returns false when some part is no well-formed row:
// five cells for an entry, one for a comment, values escaped, names cleaned.
bool SplitRows(std::string_view bytes, std::vector<std::string_view>& rows);

// A nodelist's line 1 (up to its CR, LF or 0x1A, NUL bytes dropped) ends in ":", blanks,
// 1 to 5 digits and blanks: that number, and the CRC-16 (XMODEM) of the bytes after the
// line's end (CR LF, CR or LF) up to the first 0x1A, both as they are and with every line
// end in them (CR LF, or a CR or an LF alone) written as CR LF. None when line 1 states
// nothing.
struct ListChecksum {
  std::uint32_t stated = 0;
  std::uint16_t computed = 0;
  std::uint16_t computed_crlf = 0;
  // The list is whole when either form gives the number stated.
  bool Holds() const { return stated == computed || stated == computed_crlf; }
};
std::optional<ListChecksum> ChecksumOf(std::string_view nodelist);

// True when the nodelist begins with an archive's signature (ZIP, 7-Zip, RAR, ARC, ARJ):
// it is unpacked or refused whole, not read as lines.
bool IsPacked(std::string_view nodelist);

}  // namespace tabulon::fuzz
