#include "run/line_dispatcher.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "common/byte_words.h"
#include "common/text.h"
#include "files/session.h"
#include "render/page_layout.h"
#include "run/progress_display.h"

namespace tabulon {
namespace {

constexpr std::size_t kWindowSize = 9;

// KeywordWindow (the first nine bytes of the line, upper-cased) and what the tests ask
// of it, taken in one pass without a branch on any byte: the commas as bits (bit i
// for byte i), whether a ";" is there, and the window again with zero bytes after it,
// so that each keyword test is a few word compares at fixed places.
struct Window {
  unsigned commas = 0;
  bool semicolon = false;
  char padded[16] = {};
};

Window SetKeywordWindow(Text& window, std::string_view line) {
  const std::string_view head = line.substr(0, kWindowSize);
  Window seen;
  std::memcpy(seen.padded, head.data(), head.size());
  const std::uint64_t low = LoadWord(seen.padded);
  const auto last = static_cast<unsigned char>(seen.padded[8]);
  seen.commas = ByteBits(ZeroBytes(low ^ RepeatByte(','))) | static_cast<unsigned>(last == ',') << 8;
  seen.semicolon = (ZeroBytes(low ^ RepeatByte(';')) | (last == ';')) != 0;
  for (std::size_t at = 0; at < kWindowSize; ++at)
    seen.padded[at] = static_cast<char>(UCaseByte(static_cast<unsigned char>(seen.padded[at])));
  window.assign(seen.padded, head.size());
  return seen;
}

// A keyword of two to eight bytes as one word, and the mask of its bytes.
struct Keyword {
  std::uint64_t word = 0;
  std::uint64_t mask = 0;
  std::size_t size = 0;
};

constexpr Keyword MakeKeyword(std::string_view text) {
  Keyword keyword;
  keyword.size = text.size();
  for (std::size_t at = 0; at < text.size(); ++at) {
    keyword.word |= std::uint64_t{static_cast<unsigned char>(text[at])} << (8 * at);
    keyword.mask |= std::uint64_t{0xFF} << (8 * at);
  }
  return keyword;
}

constexpr Keyword kCommentKeyword = MakeKeyword(";A ");
constexpr Keyword kDownKeyword = MakeKeyword("DOWN,");
constexpr Keyword kZoneKeyword = MakeKeyword("ZONE,");
constexpr Keyword kRegionKeyword = MakeKeyword("REGION,");
constexpr Keyword kHostKeyword = MakeKeyword("HOST,");

// InStr(1, window, keyword) != 0: a compare of the keyword's bytes at each place it
// could start, every place tested. The zero bytes after a short window never match a
// keyword byte.
template <const Keyword& keyword>
bool HoldsKeyword(const Window& window) {
  constexpr std::size_t places = kWindowSize - keyword.size + 1;
  return [&]<std::size_t... at>(std::index_sequence<at...>) {
    return (((LoadWord(window.padded + at) & keyword.mask) == keyword.word) | ...);
  }(std::make_index_sequence<places>{});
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
  const Window window = SetKeywordWindow(state.KeywordWindow, state.CurrentLine);

  if (window.semicolon) {
    if (HoldsKeyword<kCommentKeyword>(window)) {
      WriteCommentRow(session);
      ++session.rows.comment;
    }
    return;
  }
  // The row procedures leave the line and its window as they are, so every test can
  // be made at once, before the first row.
  const bool down = HoldsKeyword<kDownKeyword>(window);
  const bool zone = HoldsKeyword<kZoneKeyword>(window);
  const bool region = HoldsKeyword<kRegionKeyword>(window);
  const bool host = HoldsKeyword<kHostKeyword>(window);
  if (down) return;
  if (zone) {
    WriteZoneRow(session);
    ++session.rows.zone;
    ShowZone(state, console);
  }
  if (region) return;
  if (host) {
    WriteHostRow(session);
    ++session.rows.host;
    ShowHost(state, console);
  }
  if ((window.commas & 0b111) != 0) {
    WriteNodeRow(session);
    ++session.rows.node;
    ShowNode(state, console);
  }
}

}  // namespace tabulon
