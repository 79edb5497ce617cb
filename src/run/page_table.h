// The table's fixed lines around the rows: its opening and column heads before the
// first nodelist line, the credit row, its close and the date after the last.
#pragma once

#include "platform/clock.h"

namespace tabulon {

struct Session;

void WriteTableHead(Session& session);
void WriteTableFoot(Session& session, const Date& today);

}  // namespace tabulon
