/*
 * Interprets a terminal byte stream into a grid of 80 by 25 cells. Feed() cuts the stream into
 * escape sequences, line controls and UTF-8 glyphs, and passes them to Csi(), LineFeed() and
 * Print(), which share the cursor, the scroll region and the pending wrap. Input may be split
 * anywhere, since an unfinished tail is kept for the next call. Whatever is not understood becomes
 * a fault entry and parsing goes on, so one run can collect several. Rows and columns count from
 * 1, the arrays from 0.
 */
#include "support/vt_screen.h"

#include <cstdio>
#include <map>
#include <sstream>

#include "platform/code_page_437.h"

namespace tabulon::testing {
namespace {

// Built on first use. Should two bytes share a glyph, emplace keeps the lower one.
const std::map<std::string, unsigned char>& GlyphBytes() {
  static const std::map<std::string, unsigned char> bytes = [] {
    std::map<std::string, unsigned char> map;
    for (int b = 1; b < 256; ++b)
      map.emplace(std::string(Cp437Glyph(static_cast<unsigned char>(b))), b);
    return map;
  }();
  return bytes;
}

std::string Visible(std::string_view bytes) {
  std::string text;
  for (const unsigned char c : bytes) {
    char hex[8];
    std::snprintf(hex, sizeof hex, c < 0x20 || c >= 0x7F ? "\\x%02X" : "%c", c);
    text += hex;
  }
  return text;
}

// The PC palette colour of an SGR colour code, -1 when it is none of the sixteen.
int PaletteColour(int sgr) {
  // Code 31 gives kPc[1], which is 4; its bright form 91 gives 8 + 4 = 12.
  static constexpr int kPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // ANSI order to PC order
  if (sgr >= 30 && sgr <= 37) return kPc[sgr - 30];
  if (sgr >= 90 && sgr <= 97) return 8 + kPc[sgr - 90];
  return -1;
}

// Judges by the lead byte alone: 0xE2 announces three bytes, while a continuation byte such as
// 0x80 gives 0.
std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

VtScreen::VtScreen() = default;

std::string VtScreen::RowText(int row) const {
  std::string text;
  for (const Cell& cell : cells_[row - 1]) text.push_back(static_cast<char>(cell.byte));
  return text;
}

void VtScreen::Fault(std::string what) { faults_.push_back(std::move(what)); }

void VtScreen::Feed(std::string_view bytes) {
  // Each break below leaves i at the start of the unfinished item. After "ESC [ 3" those three
  // bytes wait in pending_, and a following "1m" completes code 31.
  std::string data = pending_;
  data.append(bytes);
  pending_.clear();
  std::size_t i = 0;
  while (i < data.size()) {
    const auto c = static_cast<unsigned char>(data[i]);
    if (c == 0x1B) {
      if (i + 1 >= data.size()) break;
      if (data[i + 1] == 'D') {  // index
        LineFeed();
        i += 2;
        continue;
      }
      if (data[i + 1] != '[') {
        Fault("ESC " + Visible(data.substr(i + 1, 1)));
        i += 2;
        continue;
      }
      std::size_t end = i + 2;
      // Bytes 0x20 to 0x3F are parameters and intermediates; the first one outside that range is
      // the final byte that names the command.
      while (end < data.size() && static_cast<unsigned char>(data[end]) >= 0x20 &&
             static_cast<unsigned char>(data[end]) < 0x40)
        ++end;
      if (end >= data.size()) break;
      Csi(std::string_view(data).substr(i + 2, end - i - 2), data[end]);
      i = end + 1;
      continue;
    }
    if (c == '\r') {
      column_ = 1;
      wrap_pending_ = false;
      ++i;
      continue;
    }
    if (c == '\n') {
      LineFeed();
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      Fault("control byte " + Visible(data.substr(i, 1)));
      ++i;
      continue;
    }
    const std::size_t length = Utf8Length(c);
    if (length == 0) {
      Fault("not UTF-8: " + Visible(data.substr(i, 1)));
      ++i;
      continue;
    }
    if (i + length > data.size()) break;
    const std::string glyph = data.substr(i, length);
    const auto found = GlyphBytes().find(glyph);
    if (found == GlyphBytes().end())
      Fault("glyph outside the code page: " + Visible(glyph));
    else
      Print(found->second);
    i += length;
  }
  pending_ = data.substr(i);
}

void VtScreen::Print(unsigned char byte) {
  // The glyph in column 80 leaves the cursor there, and only the next glyph moves to a new line. A
  // carriage return in between therefore returns to the start of the same row.
  if (wrap_pending_) {
    column_ = 1;
    LineFeed();
  }
  cells_[row_ - 1][column_ - 1] = Cell{byte, colour_};
  if (column_ < 80)
    ++column_;
  else
    wrap_pending_ = true;
}

void VtScreen::LineFeed() {
  wrap_pending_ = false;
  // With a region of rows 2 to 24, a line feed on row 24 copies rows 3 to 24 one up and blanks row
  // 24. On row 25, below that region, nothing moves.
  if (row_ == bottom_) {
    for (int r = top_; r < bottom_; ++r) cells_[r - 1] = cells_[r];
    cells_[bottom_ - 1].fill(Cell{});
  } else if (row_ < 25) {
    ++row_;
  }
}

void VtScreen::Csi(std::string_view parameters, char final) {
  std::vector<int> numbers;
  std::stringstream in{std::string(parameters)};
  for (std::string item; std::getline(in, item, ';');) {
    if (item.find_first_not_of("0123456789") != std::string::npos) {
      Fault("CSI " + Visible(parameters) + final);
      return;
    }
    numbers.push_back(item.empty() ? 0 : std::stoi(item));
  }
  // An absent parameter and a zero both mean the default, so ";5H" goes to row 1, column 5.
  const auto arg = [&](std::size_t n, int fallback) {
    return n < numbers.size() && numbers[n] != 0 ? numbers[n] : fallback;
  };
  wrap_pending_ = false;
  switch (final) {
    case 'H':
      row_ = std::min(arg(0, 1), 25);
      column_ = std::min(arg(1, 1), 80);
      return;
    case 'J':
      // Only a full clear is accepted, and it leaves the cursor in place; other forms reach the
      // fault at the end.
      if (arg(0, 0) != 2) break;
      for (auto& line : cells_) line.fill(Cell{});
      return;
    case 'r':
      top_ = arg(0, 1);
      bottom_ = arg(1, 25);
      row_ = column_ = 1;
      return;
    case 'm':
      if (numbers.empty()) numbers.push_back(0);
      for (const int code : numbers) {
        // Background codes 40 and 49 are accepted without effect, as cells record only the
        // foreground.
        if (code == 0 || code == 39)
          colour_ = -1;
        else if (code == 40 || code == 49)
          continue;
        else if (PaletteColour(code) >= 0)
          colour_ = PaletteColour(code);
        else
          Fault("SGR " + std::to_string(code));
      }
      return;
    default:
      break;
  }
  Fault("CSI " + Visible(parameters) + final);
}

}  // namespace tabulon::testing
