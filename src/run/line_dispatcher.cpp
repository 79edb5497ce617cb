#include "run/line_dispatcher.h"

#include <bit>

#include "common/text.h"
#include "files/session.h"
#include "render/page_layout.h"
#include "run/progress_display.h"

namespace tabulon {
namespace {

// InStr(1, window, keyword) != 0 for the short window and keywords here, without
// the general search's set-up on every one of the seven tests of every line.
bool Holds(std::string_view window, std::string_view keyword) {
  if (keyword.size() > window.size()) return false;
  const std::size_t last = window.size() - keyword.size();
  for (std::size_t at = 0; at <= last; ++at) {
    if (window[at] == keyword[0] && window.substr(at, keyword.size()) == keyword) return true;
  }
  return false;
}

// KeywordWindow: the first nine bytes of the line upper-cased. UCase changes only a-z
// and bytes above 0x7F, so the bytes below "a" are copied as they are.
void SetKeywordWindow(Text& window, std::string_view head) {
  window.resize(head.size());
  for (std::size_t at = 0; at < head.size(); ++at) {
    const auto byte = static_cast<unsigned char>(head[at]);
    window[at] = static_cast<char>(byte < 'a' ? byte : UCaseByte(byte));
  }
}

// Bit i set when byte i of the (nine-byte) window is a comma.
unsigned CommaBits(std::string_view window) {
  unsigned bits = 0;
  for (std::size_t at = 0; at < window.size(); ++at) {
    if (window[at] == ',') bits |= 1u << at;
  }
  return bits;
}

// The same as Holds for a keyword that ends in a comma: it can only stand where one
// of the window's commas ends it, and most windows hold one or two.
inline bool HoldsKeyword(std::string_view window, unsigned commas, std::string_view keyword) {
  const std::size_t last = keyword.size() - 1;
  for (unsigned starts = commas >> last; starts != 0; starts &= starts - 1) {
    const auto at = static_cast<std::size_t>(std::countr_zero(starts));
    if (window.substr(at, last) == keyword.substr(0, last)) return true;
  }
  return false;
}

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

  TrimInPlace(state.CurrentLine);
  SetKeywordWindow(state.KeywordWindow, Left(state.CurrentLine, 9));
  const std::string_view window = state.KeywordWindow;

  if (window.find(';') != std::string_view::npos) {
    if (Holds(window, ";A ")) WriteCommentRow(session);
    return;
  }
  const unsigned commas = CommaBits(window);
  // Each keyword's comma is its fifth byte or a later one: a window with no comma from
  // its fifth byte on, as a plain node line's usually is, holds none of them.
  if ((commas >> 4) != 0) {
    if (HoldsKeyword(window, commas, "DOWN,")) return;
    if (HoldsKeyword(window, commas, "ZONE,")) {
      WriteZoneRow(session);
      ShowZone(state, console);
    }
    if (HoldsKeyword(window, commas, "REGION,")) return;
    if (HoldsKeyword(window, commas, "HOST,")) {
      WriteHostRow(session);
      ShowHost(state, console);
    }
  }
  if ((commas & 0b111) != 0) {
    WriteNodeRow(session);
    ShowNode(state, console);
  }
}

}  // namespace tabulon
