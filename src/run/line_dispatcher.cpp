#include "run/line_dispatcher.h"

#include "common/text.h"
#include "files/session.h"
#include "render/page_layout.h"
#include "run/progress_display.h"

namespace tabulon {
namespace {

// Drops the blanks (0x20 only) at both ends, keeping the line's buffer.
void TrimBlanks(Text& line) {
  const auto last = line.find_last_not_of(' ');
  if (last == Text::npos) {
    line.clear();
    return;
  }
  line.erase(last + 1);
  line.erase(0, line.find_first_not_of(' '));
}

bool Holds(std::string_view window, std::string_view keyword) { return InStr(1, window, keyword) != 0; }

}  // namespace

// The keyword tests are substring tests on the upper-cased first nine bytes, made in
// a fixed order: a comment marker anywhere there wins, a zone or host line goes on to
// the later tests (so ",1,Zone,..." yields a zone row and then a node row), and the
// down and region skips end the line at once. The number of a zone, host or node
// line is cut out by the row's own field scan, which reads the same field from the
// same fixed position and fails on the same lines.
void DispatchLine(Session& session) {
  RunState& state = session.state;
  Console& console = session.platform.console;

  TrimBlanks(state.CurrentLine);
  const std::string_view head = Left(state.CurrentLine, 9);
  state.KeywordWindow.assign(head);
  for (char& byte : state.KeywordWindow) byte = static_cast<char>(UCaseByte(static_cast<unsigned char>(byte)));
  const std::string_view window = state.KeywordWindow;

  if (Holds(window, ";A ")) WriteCommentRow(session);
  if (Holds(window, ";")) return;
  if (Holds(window, "DOWN,")) return;
  if (Holds(window, "ZONE,")) {
    WriteZoneRow(session);
    ShowZone(state, console);
  }
  if (Holds(window, "REGION,")) return;
  if (Holds(window, "HOST,")) {
    WriteHostRow(session);
    ShowHost(state, console);
  }
  if (Holds(Left(window, 3), ",")) {
    WriteNodeRow(session);
    ShowNode(state, console);
  }
}

}  // namespace tabulon
