#include "run/line_dispatcher.h"

#include <algorithm>
#include <string_view>

#include "common/byte_steps.h"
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

// What the line's first nine bytes (all of a shorter line), upper-cased, hold.
struct Keywords {
  bool comment = false;       // ";"
  bool comment_row = false;   // ";A "
  bool down = false;          // "DOWN,"
  bool zone = false;          // "ZONE,"
  bool region = false;        // "REGION,"
  bool region_first = false;  // "REGION," at the start
  bool host = false;          // "HOST,"
  bool node = false;          // "," in the first three bytes
};

// True when the bytes of `line` from `at` on, upper-cased, are `word`.
bool UpperIs(std::string_view line, std::size_t at, std::string_view word) {
  for (std::size_t i = 0; i < word.size(); ++i)
    if (UCaseByte(static_cast<unsigned char>(line[at + i])) != static_cast<unsigned char>(word[i]))
      return false;
  return true;
}

// One look at the window instead of a search for each keyword: every keyword but ";"
// ends in a comma, so only the bytes before each comma and after each ";" are read,
// upper-cased (no byte upper-cases to a comma, a ";" or a blank). Against upper-casing
// the window and searching it for each keyword: 73.7 M to 64.1 M instructions over the
// 40,000-line list, a thirteenth of the run.
Keywords KeywordsIn(std::string_view line) {
  const std::size_t size = std::min(line.size(), kWindowSize);
  unsigned commas = 0;
  unsigned semicolons = 0;
  if (line.size() >= kStep) {
    const unsigned window = (1u << kWindowSize) - 1;
    commas = Matches16<','>(line.data()) & window;
    semicolons = Matches16<';'>(line.data()) & window;
  } else {
    for (std::size_t i = 0; i < size; ++i) {
      commas |= static_cast<unsigned>(line[i] == ',') << i;
      semicolons |= static_cast<unsigned>(line[i] == ';') << i;
    }
  }
  Keywords found;
  if (semicolons != 0) {
    found.comment = true;
    for (; semicolons != 0; semicolons &= semicolons - 1) {
      const auto at = static_cast<std::size_t>(__builtin_ctz(semicolons));
      if (at + 3 <= size && UpperIs(line, at + 1, "A ")) found.comment_row = true;
    }
    return found;  // a comment is done with, whatever else the window holds
  }
  found.node = (commas & 0x7) != 0;
  for (commas &= ~0xFu; commas != 0; commas &= commas - 1) {
    const auto at = static_cast<std::size_t>(__builtin_ctz(commas));
    found.down |= UpperIs(line, at - 4, "DOWN");
    found.zone |= UpperIs(line, at - 4, "ZONE");
    found.host |= UpperIs(line, at - 4, "HOST");
    if (at >= 6 && UpperIs(line, at - 6, "REGION")) {
      found.region = true;
      found.region_first |= at == 6;
    }
  }
  return found;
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
void Keep(KeptText& value, std::string_view field) {
  if (!field.empty()) value = field;
}

// A name is kept cleaned: trimmed, its "_" turned into blanks. One kept from an earlier
// line because its field was empty is cleaned again.
void KeepName(KeptText& name, std::string_view field, std::string_view line) {
  if (field.empty()) {
    CleanName(name);
  } else {
    TakeCleanName(name, field, line.data() + line.size());
  }
}

// Scans the entry of the kind out of CurrentLine and keeps its four text fields; returns
// its number field, which the caller keeps.
std::string_view TakeEntry(RunState& state, EntryKind kind) {
  const EntryFields fields = ScanEntry(state.CurrentLine, kind);
  KeepName(state.NodeName, fields.name, state.CurrentLine);
  KeepName(state.Location, fields.location, state.CurrentLine);
  KeepName(state.SysopName, fields.sysop, state.CurrentLine);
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
  const Keywords found = KeywordsIn(state.CurrentLine);

  if (found.comment) {
    if (found.comment_row) {
      WriteCommentRow(session);
      ++session.rows.comment;
    }
    return;
  }
  if (found.down) return;
  if (found.zone) {
    WriteZoneRow(session);
    ++session.rows.zone;
    progress.Zone(state);
  }
  if (found.region) {
    if (found.region_first) TakeRegionNumber(state);
    return;
  }
  if (found.host) {
    WriteHostRow(session);
    ++session.rows.host;
    progress.Host(state);
  }
  if (found.node) {
    WriteNodeRow(session);
    ++session.rows.node;
    progress.Node(state);
  }
}

}  // namespace tabulon
