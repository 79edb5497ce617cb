// The lines of the page between the two templates, built as text: the table's opening
// and column heads, a row per zone, host, node and ";A " comment, the credit, the close, the date.
#pragma once

#include <string_view>

#include "common/kept_text.h"
#include "common/text.h"

namespace tabulon {

// Scheme and host of the credit row's link.
inline constexpr std::string_view kCreditLinkHost = "http://www.corvale.example";

inline constexpr std::string_view kTableOpen =
    "<Table bordercolor=\"00ffff\" align=\"center\" border=\"1\">";
inline constexpr std::string_view kColumnHeads =
    "<tr><th>Node Number</th><th>BBS Name</th><th>SysOp Name</th><th>Location</th><th>Data "
    "Number</th></tr>";
inline constexpr std::string_view kTableClose = "</table>";

// The four cells of an entry row after its number, as they go on the page: the names
// cleaned, the telephone number as scanned; kept texts, so that each is copied 16 bytes
// a step.
struct EntryCells {
  const KeptText& name;
  const KeptText& sysop;
  const KeptText& location;
  const KeptText& phone;
};

// Each builds one line of the page in `out` (OutLine), without its CR LF, replacing what
// `out` held and keeping its buffer. The values from the nodelist are written with "&",
// "<", ">" and the double quote as character references.
void BuildZoneRow(Text& out, std::string_view zone, const EntryCells& cells);
void BuildHostRow(Text& out, std::string_view net, const EntryCells& cells);
void BuildNodeRow(Text& out, std::string_view zone, std::string_view net, std::string_view node,
                  const EntryCells& cells);
// The comment row of a ";A " line: its text from the fourth byte on.
void BuildCommentRow(Text& out, std::string_view line);
void BuildCreditRow(Text& out);
// "last updated MM-DD-YYYY".
void BuildUpdatedLine(Text& out, int month, int day, int year);

}  // namespace tabulon
