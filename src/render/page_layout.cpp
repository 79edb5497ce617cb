#include "render/page_layout.h"

#include <array>

#include "common/failure.h"
#include "files/output_writer.h"
#include "render/field_scanner.h"

namespace tabulon {
namespace {

constexpr std::string_view kTableOpen =
    "<Table bordercolor=\"00ffff\" align=\"center\" border=\"1\">";
constexpr std::string_view kColumnHeads =
    "<tr><th>Node Number</th><th>BBS Name</th><th>SysOp Name</th><th>Location</th><th>Data "
    "Number</th></tr>";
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
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    default:
      return "&quot;";
  }
}

// A value from the nodelist in a row, where "&", "<", ">" and the double quote become
// character references; every other byte goes in unchanged.
struct Value {
  std::string_view text;
};

// The length of the run of bytes at the start of `text` that go in as they are.
std::size_t PlainRun(std::string_view text) {
  std::size_t size = 0;
  while (size < text.size() && !kNeedsReference[static_cast<unsigned char>(text[size])]) ++size;
  return size;
}

void Put(Text& out, std::string_view fixed) { out.append(fixed); }
void Put(Text& out, Value value) {
  std::string_view rest = value.text;
  for (;;) {
    const std::size_t plain = PlainRun(rest);
    out.append(rest.substr(0, plain));
    if (plain == rest.size()) return;
    out.append(ReferenceFor(rest[plain]));
    rest.remove_prefix(plain + 1);
  }
}

// Builds the row of `pieces` in `out` (OutLine), reusing its buffer. A row longer
// than 32,767 bytes is error 5 (Illegal function call).
template <typename... Pieces>
void BuildRow(Text& out, const Pieces&... pieces) {
  out.clear();
  (Put(out, pieces), ...);
  if (out.size() > kMaxTextLength) Raise(Error::kIllegalFunctionCall);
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
void WriteNumberedRow(RunState& state, OutputPage& page, EntryKind kind, std::string_view cell,
                      const Text& number) {
  ScanEntry(state, kind);
  BuildRow(state.OutLine, cell, Value{number}, kCellBreak, Value{state.NodeName}, kCellBreak,
           Value{state.SysopName}, kCellBreak, Value{state.Location}, kCellBreak,
           Value{state.Phone}, kRowEnd);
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
  BuildRow(state.OutLine, kNodeCell, Value{state.CurrentZone}, kZoneNetBreak,
           Value{state.CurrentNet}, kNetNodeBreak, Value{state.CurrentNode}, kCellBreak,
           Value{state.NodeName}, kCellBreak, Value{state.SysopName}, kCellBreak,
           Value{state.Location}, kCellBreak, Value{state.Phone}, kRowEnd);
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
