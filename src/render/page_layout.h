// The lines of the page between the two templates: the table's opening and column
// heads, a row per zone, host, node and ";A " comment, the credit, the close, the date.
#pragma once

#include <string_view>

#include "common/run_state.h"
#include "platform/clock.h"

namespace tabulon {

class OutputPage;

// Scheme and host of the credit row's link.
inline constexpr std::string_view kCreditLinkHost = "http://www.corvale.example";

// Each builds its line in OutLine and hands it to the page; the entry rows have
// ScanEntry cut the entry's fields out of CurrentLine first.
void WriteTableHead(RunState& state, OutputPage& page);
void WriteZoneRow(RunState& state, OutputPage& page);
void WriteHostRow(RunState& state, OutputPage& page);
void WriteNodeRow(RunState& state, OutputPage& page);
void WriteCommentRow(RunState& state, OutputPage& page);
void WriteTableFoot(RunState& state, OutputPage& page, const Date& today);

}  // namespace tabulon
