#include "run/line_dispatcher.h"

#include <string_view>

#include "common/text.h"
#include "files/session.h"
#include "render/page_layout.h"
#include "run/progress.h"

namespace tabulon {
namespace {

constexpr std::size_t kWindowSize = 9;
constexpr std::string_view kRegionKeyword = "REGION,";

// KeywordWindow: the first nine bytes of the line (all of a shorter one), upper-cased.
void SetKeywordWindow(RunState& state) {
  state.KeywordWindow.assign(std::string_view(state.CurrentLine).substr(0, kWindowSize));
  for (char& byte : state.KeywordWindow)
    byte = static_cast<char>(UCaseByte(static_cast<unsigned char>(byte)));
}

// A region line numbers the nodes listed after it, up to the next host line, as its
// independents: zone:region/node. Its number runs from just past "Region," to the
// next comma, or to the end of a line that has none; an empty number keeps the net.
void TakeRegionNumber(RunState& state) {
  const std::string_view rest = std::string_view(state.CurrentLine).substr(kRegionKeyword.size());
  const std::string_view number = rest.substr(0, rest.find(','));
  if (!number.empty()) state.CurrentNet.assign(number);
}

}  // namespace

void DispatchLine(Session& session, Progress& progress) {
  RunState& state = session.state;

  TrimInPlace(state.CurrentLine);
  SetKeywordWindow(state);
  const std::string_view window = state.KeywordWindow;
  const auto holds = [window](std::string_view keyword) {
    return window.find(keyword) != std::string_view::npos;
  };

  if (holds(";")) {
    if (holds(";A ")) {
      WriteCommentRow(state, session.page);
      ++session.rows.comment;
    }
    return;
  }
  if (holds("DOWN,")) return;
  if (holds("ZONE,")) {
    WriteZoneRow(state, session.page);
    ++session.rows.zone;
    progress.Zone(state);
  }
  if (holds(kRegionKeyword)) {
    if (window.starts_with(kRegionKeyword)) TakeRegionNumber(state);
    return;
  }
  if (holds("HOST,")) {
    WriteHostRow(state, session.page);
    ++session.rows.host;
    progress.Host(state);
  }
  if (window.substr(0, 3).find(',') != std::string_view::npos) {
    WriteNodeRow(state, session.page);
    ++session.rows.node;
    progress.Node(state);
  }
}

}  // namespace tabulon
