#include "render/page_layout.h"

#include <array>
#include <cstdint>

#include "common/byte_words.h"
#include "common/failure.h"
#include "files/output_writer.h"
#include "files/session.h"
#include "render/field_scanner.h"

namespace tabulon {
namespace {

constexpr std::string_view kTableOpen = "<Table bordercolor=\"00ffff\" align=\"center\" border=\"1\">";
constexpr std::string_view kColumnHeads =
    "<tr><th>Node Number</th><th>BBS Name</th><th>SysOp Name</th><th>Location</th><th>Data Number</th></tr>";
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

// Appends `piece` like AppendText (raising 5 past 32,767 bytes), inline: a row is
// built from a dozen pieces, once for every entry line.
inline void Put(Text& out, std::string_view piece) {
  if (piece.size() > kMaxTextLength - out.size()) Raise(5);
  out.append(piece);
}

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
  return (ZeroBytes((word | RepeatByte(0x02)) ^ RepeatByte('>')) |
          ZeroBytes((word | RepeatByte(0x04)) ^ RepeatByte('&'))) != 0;
}

// True when `value` holds none of the four bytes, tested eight bytes at a time (the
// last word may overlap the one before it).
bool HoldsNoReference(std::string_view value) {
  const char* const data = value.data();
  const std::size_t size = value.size();
  if (size < 8) {
    for (const char byte : value)
      if (kNeedsReference[static_cast<unsigned char>(byte)]) return false;
    return true;
  }
  for (std::size_t at = 0; at + 8 < size; at += 8)
    if (HoldsReference(LoadWord(data + at))) return false;
  return !HoldsReference(LoadWord(data + size - 8));
}

// Appends `value` with "&", "<", ">" and the double quote as character references;
// every other byte goes in unchanged. Most values hold none of them and go in whole.
void AppendEscaped(Text& out, std::string_view value) {
  if (HoldsNoReference(value)) return Put(out, value);
  const char* run = value.data();
  const char* const end = run + value.size();
  for (const char* byte = run; byte != end; ++byte) {
    if (!kNeedsReference[static_cast<unsigned char>(*byte)]) continue;
    Put(out, std::string_view(run, static_cast<std::size_t>(byte - run)));
    Put(out, ReferenceFor(*byte));
    run = byte + 1;
  }
  Put(out, std::string_view(run, static_cast<std::size_t>(end - run)));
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

void AppendFixedLine(Session& session, std::string_view line) {
  session.state.OutLine.clear();
  AppendText(session.state.OutLine, line);
  AppendOutputLine(session);
}

// Cells 2 to 5 and the row's end, the same for zone, host and node rows.
void AppendEntryCells(Text& out, const RunState& state) {
  Put(out, kCellBreak);
  AppendEscaped(out, state.NodeName);
  Put(out, kCellBreak);
  AppendEscaped(out, state.SysopName);
  Put(out, kCellBreak);
  AppendEscaped(out, state.Location);
  Put(out, kCellBreak);
  AppendEscaped(out, state.Phone);
  Put(out, kRowEnd);
}

}  // namespace

void WriteTableHead(Session& session) {
  AppendFixedLine(session, kTableOpen);
  AppendFixedLine(session, kColumnHeads);
}

void WriteZoneRow(Session& session) {
  RunState& state = session.state;
  ScanEntry(state, EntryKind::kZone);
  Text& out = state.OutLine;
  out.clear();
  Put(out, "<tr><td>Zone ");
  AppendEscaped(out, state.CurrentZone);
  AppendEntryCells(out, state);
  AppendOutputLine(session);
}

void WriteHostRow(Session& session) {
  RunState& state = session.state;
  ScanEntry(state, EntryKind::kHost);
  Text& out = state.OutLine;
  out.clear();
  Put(out, "<tr><td>Host ");
  AppendEscaped(out, state.CurrentNet);
  AppendEntryCells(out, state);
  AppendOutputLine(session);
}

void WriteNodeRow(Session& session) {
  RunState& state = session.state;
  ScanEntry(state, EntryKind::kNode);
  Text& out = state.OutLine;
  out.clear();
  Put(out, "<tr><td>");
  AppendEscaped(out, state.CurrentZone);
  Put(out, ":");
  AppendEscaped(out, state.CurrentNet);
  Put(out, "/");
  AppendEscaped(out, state.CurrentNode);
  AppendEntryCells(out, state);
  AppendOutputLine(session);
}

void WriteCommentRow(Session& session) {
  RunState& state = session.state;
  Text& out = state.OutLine;
  out.clear();
  Put(out, kCommentOpen);
  AppendEscaped(out, Mid(state.CurrentLine, 4, 32767));
  Put(out, kCommentClose);
  AppendOutputLine(session);
}

void WriteTableFoot(Session& session) {
  Text& out = session.state.OutLine;
  out.clear();
  AppendText(out, kCreditOpen);
  AppendText(out, kCreditLinkHost);
  AppendText(out, kCreditClose);
  AppendOutputLine(session);

  AppendFixedLine(session, kTableClose);

  const Date today = session.platform.clock.Today();
  out.clear();
  AppendText(out, kUpdatedOpen);
  AppendDigits(out, today.month, 2);
  AppendText(out, "-");
  AppendDigits(out, today.day, 2);
  AppendText(out, "-");
  AppendDigits(out, today.year, 4);
  AppendText(out, kUpdatedClose);
  AppendOutputLine(session);
}

}  // namespace tabulon
