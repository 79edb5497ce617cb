// Every line the converter writes into the page itself: the table's opening, one
// row per zone, host, node and ";A " comment, the credit row and the dated footer.
#pragma once

#include <string_view>

namespace tabulon {

struct Session;

// Scheme and host of the credit row's link.
inline constexpr std::string_view kCreditLinkHost = "http://www.corvale.example";

void WriteTableHead(Session& session);
void WriteZoneRow(Session& session);
void WriteHostRow(Session& session);
void WriteNodeRow(Session& session);
void WriteCommentRow(Session& session);
void WriteTableFoot(Session& session);

}  // namespace tabulon
