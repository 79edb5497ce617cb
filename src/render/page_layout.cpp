#include "render/page_layout.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "common/byte_words.h"
#include "common/failure.h"
#include "files/output_writer.h"
#include "render/field_scanner.h"

namespace tabulon {
namespace {

constexpr std::string_view kTableOpen = "<Table bordercolor=\"00ffff\" align=\"center\" border=\"1\">";
constexpr std::string_view kColumnHeads =
    "<tr><th>Node Number</th><th>BBS Name</th><th>SysOp Name</th><th>Location</th><th>Data Number</th></tr>";
constexpr std::string_view kZoneCell = "<tr><td>Zone ";
constexpr std::string_view kHostCell = "<tr><td>Host ";
constexpr std::string_view kNodeCell = "<tr><td>";
constexpr std::string_view kZoneNetBreak = ":";
constexpr std::string_view kNetNodeBreak = "/";
constexpr std::string_view kCellBreak = "</td><td>";
constexpr std::string_view kRowEnd = "</td></tr>";
// The comment and credit rows close their tags in this order; published pages and
// the style sheets that serve them rely on these bytes as they are.
constexpr std::string_view kCommentOpen = "<TR><TD colspan=5><center> ";
constexpr std::string_view kCommentClose = "</center></TR></TD>";
constexpr std::string_view kCreditOpen =
    "<TR><TD colspan=5 align=\"right\">Tabulon (Version 2.0) Written by <br> <A HREF=\"";
constexpr std::string_view kCreditClose = "/bat/index.html\"> Corvale Software </A>  </TR></TD>";
constexpr std::string_view kTableClose = "</table>";
constexpr std::string_view kUpdatedOpen = "<P align=\"right\">last updated ";
constexpr std::string_view kUpdatedClose = " </P>";

// The four bytes that go into the page as character references.
constexpr std::array<bool, 256> MakeReferenceTable() {
  std::array<bool, 256> table{};
  for (const unsigned char byte : {'&', '<', '>', '"'}) table[byte] = true;
  return table;
}
constexpr std::array<bool, 256> kNeedsReference = MakeReferenceTable();

std::string_view ReferenceFor(char byte) {
  switch (byte) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return "&quot;";
  }
}

// True when one of the eight bytes of `word` is "&", "<", ">" or the double quote.
// "<" and ">" differ only in bit 1, "&" and the quote only in bit 2, so two tests
// for a zero byte cover all four.
constexpr bool HoldsReference(std::uint64_t word) {
  return HasZeroByte((word | RepeatByte(0x02)) ^ RepeatByte('>')) |
         HasZeroByte((word | RepeatByte(0x04)) ^ RepeatByte('&'));
}

// A value from the nodelist in a row, where "&", "<", ">" and the double quote become
// character references; every other byte goes in unchanged.
struct Value {
  std::string_view text;
};

// The bytes a piece takes in the row: a value as it is, or with its references.
std::size_t PlainSize(std::string_view fixed) { return fixed.size(); }
std::size_t PlainSize(Value value) { return value.text.size(); }
std::size_t EscapedSize(std::string_view fixed) { return fixed.size(); }
std::size_t EscapedSize(Value value) {
  std::size_t size = 0;
  for (const char byte : value.text)
    size += kNeedsReference[static_cast<unsigned char>(byte)] ? ReferenceFor(byte).size() : 1;
  return size;
}

// Copies a piece to `to` as it is and returns the end of what it wrote; `references`
// is set when a value holds one of the four bytes. A value goes eight bytes at a
// time, and its last word may overlap the one before it; the copy is inlined into
// each row, so that the word constants are set up once for the row.
char* PutPlain(char* to, std::string_view fixed, bool&) {
  std::memcpy(to, fixed.data(), fixed.size());
  return to + fixed.size();
}
[[gnu::always_inline]] inline char* PutPlain(char* to, Value value, bool& references) {
  const char* const from = value.text.data();
  const std::size_t size = value.text.size();
  if (size < 8) {
    for (std::size_t at = 0; at < size; ++at) {
      to[at] = from[at];
      references |= kNeedsReference[static_cast<unsigned char>(from[at])];
    }
    return to + size;
  }
  bool found = false;
  for (std::size_t at = 0; at + 8 < size; at += 8) {
    const std::uint64_t word = LoadWord(from + at);
    found |= HoldsReference(word);
    StoreWord(to + at, word);
  }
  const std::uint64_t last = LoadWord(from + size - 8);
  found |= HoldsReference(last);
  StoreWord(to + size - 8, last);
  references |= found;
  return to + size;
}

// Copies a piece to `to` with the references in its value; returns the end.
char* PutEscaped(char* to, std::string_view fixed) {
  std::memcpy(to, fixed.data(), fixed.size());
  return to + fixed.size();
}
char* PutEscaped(char* to, Value value) {
  for (const char byte : value.text) {
    if (kNeedsReference[static_cast<unsigned char>(byte)]) {
      to = PutEscaped(to, ReferenceFor(byte));
    } else {
      *to++ = byte;
    }
  }
  return to;
}

// Builds the row of `pieces` in `out` (OutLine), whose buffer it writes in place. Its
// length is known before a byte of it is copied, so one check against the 32,767-byte
// limit (5) serves the whole row. Most rows have no byte to escape and are copied as
// they are; a row that has one is built again with its references, after a check of
// that length.
template <typename... Pieces>
void BuildRow(Text& out, const Pieces&... pieces) {
  const std::size_t plain = (PlainSize(pieces) + ...);
  if (plain > kMaxTextLength) Raise(5);
  out.resize(plain);
  bool references = false;
  char* to = out.data();
  ((to = PutPlain(to, pieces, references)), ...);
  if (!references) return;

  const std::size_t escaped = (EscapedSize(pieces) + ...);
  if (escaped > kMaxTextLength) Raise(5);
  out.resize(escaped);
  to = out.data();
  ((to = PutEscaped(to, pieces)), ...);
}

// Two or four decimal digits, with leading zeros.
void AppendDigits(Text& out, int value, int width) {
  std::array<char, 4> digits{};
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  AppendText(out, std::string_view(digits.data(), static_cast<std::size_t>(width)));
}

void AppendFixedLine(RunState& state, OutputPage& page, std::string_view line) {
  state.OutLine.clear();
  AppendText(state.OutLine, line);
  AppendOutputLine(page, state.OutLine);
}

// A zone or a host row: its cell names the entry by the number its scan has just set.
void WriteNumberedRow(RunState& state, OutputPage& page, EntryKind kind, std::string_view cell, const Text& number) {
  ScanEntry(state, kind);
  BuildRow(state.OutLine, cell, Value{number}, kCellBreak, Value{state.NodeName}, kCellBreak,
           Value{state.SysopName}, kCellBreak, Value{state.Location}, kCellBreak, Value{state.Phone}, kRowEnd);
  AppendOutputLine(page, state.OutLine);
}

}  // namespace

void WriteTableHead(RunState& state, OutputPage& page) {
  AppendFixedLine(state, page, kTableOpen);
  AppendFixedLine(state, page, kColumnHeads);
}

void WriteZoneRow(RunState& state, OutputPage& page) {
  WriteNumberedRow(state, page, EntryKind::kZone, kZoneCell, state.CurrentZone);
}

void WriteHostRow(RunState& state, OutputPage& page) {
  WriteNumberedRow(state, page, EntryKind::kHost, kHostCell, state.CurrentNet);
}

void WriteNodeRow(RunState& state, OutputPage& page) {
  ScanEntry(state, EntryKind::kNode);
  BuildRow(state.OutLine, kNodeCell, Value{state.CurrentZone}, kZoneNetBreak, Value{state.CurrentNet},
           kNetNodeBreak, Value{state.CurrentNode}, kCellBreak, Value{state.NodeName}, kCellBreak,
           Value{state.SysopName}, kCellBreak, Value{state.Location}, kCellBreak, Value{state.Phone}, kRowEnd);
  AppendOutputLine(page, state.OutLine);
}

void WriteCommentRow(RunState& state, OutputPage& page) {
  BuildRow(state.OutLine, kCommentOpen, Value{Mid(state.CurrentLine, 4, 32767)}, kCommentClose);
  AppendOutputLine(page, state.OutLine);
}

void WriteTableFoot(RunState& state, OutputPage& page, const Date& today) {
  Text& out = state.OutLine;
  out.clear();
  AppendText(out, kCreditOpen);
  AppendText(out, kCreditLinkHost);
  AppendText(out, kCreditClose);
  AppendOutputLine(page, out);

  AppendFixedLine(state, page, kTableClose);

  out.clear();
  AppendText(out, kUpdatedOpen);
  AppendDigits(out, today.month, 2);
  AppendText(out, "-");
  AppendDigits(out, today.day, 2);
  AppendText(out, "-");
  AppendDigits(out, today.year, 4);
  AppendText(out, kUpdatedClose);
  AppendOutputLine(page, out);
}

}  // namespace tabulon
