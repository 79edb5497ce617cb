#include "render/page_layout.h"

#include <array>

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

// Appends `value` with "&", "<", ">" and the double quote as character references;
// every other byte goes in unchanged.
void AppendEscaped(Text& out, std::string_view value) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    std::string_view reference;
    switch (value[i]) {
      case '&': reference = "&amp;"; break;
      case '<': reference = "&lt;"; break;
      case '>': reference = "&gt;"; break;
      case '"': reference = "&quot;"; break;
      default: continue;
    }
    AppendText(out, value.substr(run, i - run));
    AppendText(out, reference);
    run = i + 1;
  }
  AppendText(out, value.substr(run));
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
  AppendText(out, kCellBreak);
  AppendEscaped(out, state.NodeName);
  AppendText(out, kCellBreak);
  AppendEscaped(out, state.SysopName);
  AppendText(out, kCellBreak);
  AppendEscaped(out, state.Location);
  AppendText(out, kCellBreak);
  AppendEscaped(out, state.Phone);
  AppendText(out, kRowEnd);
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
  AppendText(out, "<tr><td>Zone ");
  AppendEscaped(out, state.CurrentZone);
  AppendEntryCells(out, state);
  AppendOutputLine(session);
}

void WriteHostRow(Session& session) {
  RunState& state = session.state;
  ScanEntry(state, EntryKind::kHost);
  Text& out = state.OutLine;
  out.clear();
  AppendText(out, "<tr><td>Host ");
  AppendEscaped(out, state.CurrentNet);
  AppendEntryCells(out, state);
  AppendOutputLine(session);
}

void WriteNodeRow(Session& session) {
  RunState& state = session.state;
  ScanEntry(state, EntryKind::kNode);
  Text& out = state.OutLine;
  out.clear();
  AppendText(out, "<tr><td>");
  AppendEscaped(out, state.CurrentZone);
  AppendText(out, ":");
  AppendEscaped(out, state.CurrentNet);
  AppendText(out, "/");
  AppendEscaped(out, state.CurrentNode);
  AppendEntryCells(out, state);
  AppendOutputLine(session);
}

void WriteCommentRow(Session& session) {
  RunState& state = session.state;
  Text& out = state.OutLine;
  out.clear();
  AppendText(out, kCommentOpen);
  AppendEscaped(out, Mid(state.CurrentLine, 4, 32767));
  AppendText(out, kCommentClose);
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
