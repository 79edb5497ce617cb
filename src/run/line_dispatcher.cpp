#include "run/line_dispatcher.h"

#include <string_view>

#include "common/text.h"
#include "files/output_writer.h"
#include "render/field_scanner.h"
#include "render/page_layout.h"
#include "run/progress.h"
#include "run/session.h"

namespace tabulon {
namespace {

constexpr std::size_t kWindowSize = 9;
constexpr std::string_view kRegionKeyword = "REGION,";

// KeywordWindow: the first nine bytes of the line (all of a shorter one), upper-cased.
void SetKeywordWindow(RunState& state) {
  const std::string_view line = std::string_view(state.CurrentLine).substr(0, kWindowSize);
  // Upper-cased as it is copied, rather than copied and then changed in place: fewer
  // instructions on every line, and no bytes read back just after they were stored.
  Text& window = state.KeywordWindow;
  window.resize(line.size());
  const auto upper = [&](std::size_t i) {
    window[i] = static_cast<char>(UCaseByte(static_cast<unsigned char>(line[i])));
  };
  if (line.size() == kWindowSize) {
    for (std::size_t i = 0; i < kWindowSize; ++i) upper(i);  // a fixed count: unrolled
  } else {
    for (std::size_t i = 0; i < line.size(); ++i) upper(i);
  }
}

// A region line numbers the nodes listed after it, up to the next host line, as its
// independents: zone:region/node. Its number runs from just past "Region," to the
// next comma, or to the end of a line that has none; an empty number keeps the net.
void TakeRegionNumber(RunState& state) {
  const std::string_view rest = std::string_view(state.CurrentLine).substr(kRegionKeyword.size());
  const std::string_view number = rest.substr(0, rest.find(','));
  if (!number.empty()) state.CurrentNet.assign(number);
}

// An empty field keeps the value an earlier line left.
void Keep(Text& value, std::string_view field) {
  if (!field.empty()) value.assign(field);
}

// A name is kept cleaned: trimmed, its "_" turned into blanks. One kept from an earlier
// line because its field was empty is cleaned again.
void KeepName(Text& name, std::string_view field) {
  if (!field.empty()) name.assign(field);
  CleanName(name);
}

// Scans the entry of the kind out of CurrentLine and keeps its four text fields; returns
// its number field, which the caller keeps.
std::string_view TakeEntry(RunState& state, EntryKind kind) {
  const EntryFields fields = ScanEntry(state.CurrentLine, kind);
  KeepName(state.NodeName, fields.name);
  KeepName(state.Location, fields.location);
  KeepName(state.SysopName, fields.sysop);
  Keep(state.Phone, fields.phone);
  return fields.number;
}

EntryCells Cells(const RunState& state) {
  return {state.NodeName, state.SysopName, state.Location, state.Phone};
}

// A zone number is also the net of the nodes that follow it directly; an empty one
// changes neither.
void WriteZoneRow(Session& session) {
  RunState& state = session.state;
  const std::string_view zone = TakeEntry(state, EntryKind::kZone);
  if (!zone.empty()) {
    state.CurrentZone.assign(zone);
    state.CurrentNet.assign(zone);
  }
  BuildZoneRow(state.OutLine, state.CurrentZone, Cells(state));
  AppendOutputLine(session.page, state.OutLine);
}

void WriteHostRow(Session& session) {
  RunState& state = session.state;
  Keep(state.CurrentNet, TakeEntry(state, EntryKind::kHost));
  BuildHostRow(state.OutLine, state.CurrentNet, Cells(state));
  AppendOutputLine(session.page, state.OutLine);
}

void WriteNodeRow(Session& session) {
  RunState& state = session.state;
  Keep(state.CurrentNode, TakeEntry(state, EntryKind::kNode));
  BuildNodeRow(state.OutLine, state.CurrentZone, state.CurrentNet, state.CurrentNode, Cells(state));
  AppendOutputLine(session.page, state.OutLine);
}

void WriteCommentRow(Session& session) {
  RunState& state = session.state;
  BuildCommentRow(state.OutLine, state.CurrentLine);
  AppendOutputLine(session.page, state.OutLine);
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
      WriteCommentRow(session);
      ++session.rows.comment;
    }
    return;
  }
  if (holds("DOWN,")) return;
  if (holds("ZONE,")) {
    WriteZoneRow(session);
    ++session.rows.zone;
    progress.Zone(state);
  }
  if (holds(kRegionKeyword)) {
    if (window.starts_with(kRegionKeyword)) TakeRegionNumber(state);
    return;
  }
  if (holds("HOST,")) {
    WriteHostRow(session);
    ++session.rows.host;
    progress.Host(state);
  }
  if (window.substr(0, 3).find(',') != std::string_view::npos) {
    WriteNodeRow(session);
    ++session.rows.node;
    progress.Node(state);
  }
}

}  // namespace tabulon
