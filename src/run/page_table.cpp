/*
 * Puts the fixed lines around the rows on the page, building each in the session's shared OutLine
 * and appending it before the next replaces it.
 */
#include "run/page_table.h"

#include "files/output_writer.h"
#include "render/page_layout.h"
#include "run/session.h"

namespace tabulon {

void WriteTableHead(Session& session) {
  Text& out = session.state.OutLine;
  out.assign(kTableOpen);
  AppendOutputLine(session.page, out);
  out.assign(kColumnHeads);
  AppendOutputLine(session.page, out);
}

// Whatever OutLine held from the last row is lost here.
void WriteTableFoot(Session& session, const Date& today) {
  Text& out = session.state.OutLine;
  BuildCreditRow(out);
  AppendOutputLine(session.page, out);
  out.assign(kTableClose);
  AppendOutputLine(session.page, out);
  BuildUpdatedLine(out, today.month, today.day, today.year);
  AppendOutputLine(session.page, out);
}

}  // namespace tabulon
