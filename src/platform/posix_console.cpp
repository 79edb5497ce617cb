#include "platform/posix_console.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <string>

#include "platform/code_page_437.h"
#include "platform/memory_screen.h"
#include "platform/posix_break_signals.h"
#include "platform/sigttou_block.h"

namespace tabulon {
namespace {

// A terminal held by Ctrl+S (or by a program's TCOOFF) lets its output go on: the
// run is ending. Turning off the stop key is what releases a held terminal; the
// keyboard gives the terminal all its own settings back at the end.
void ReleaseHeldTerminal(int fd) {
  const SigttouBlock from_background;
  tcflow(fd, TCOON);
  termios modes{};
  if (tcgetattr(fd, &modes) == 0 && (modes.c_iflag & IXON) != 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(fd, TCSANOW, &modes);
  }
}

// Hands `bytes` to `fd` completely. A closed pipe records a break with SIGPIPE; on
// that or any other lasting error the output is given up (returns false), since a
// screen write never fails the run. A terminal held by Ctrl+S blocks here until a key
// lets it go on; a signal that ends the run lets the output go on at once.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put >= 0) {
      bytes.remove_prefix(static_cast<std::size_t>(put));
      continue;
    }
    if (errno == EINTR) {
      if (PendingSignal() != 0 && isatty(fd)) ReleaseHeldTerminal(fd);
      continue;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd ready{fd, POLLOUT, 0};
      poll(&ready, 1, -1);
      continue;
    }
    if (errno == EPIPE) RecordBreak(SIGPIPE);
    return false;
  }
  return true;
}

// True when both descriptors are the one terminal.
bool SameTerminal(int a, int b) {
  struct stat first {};
  struct stat second {};
  return isatty(a) != 0 && isatty(b) != 0 && fstat(a, &first) == 0 && fstat(b, &second) == 0 &&
         first.st_rdev == second.st_rdev;
}

class TerminalConsole : public MemoryScreen {
 public:
  explicit TerminalConsole(int fd) : fd_(fd) {}
  ~TerminalConsole() override { Restore(); }

  void Clear() override {
    MemoryScreen::Clear();
    // Black under everything, scrolling held to rows 1 to 24 (which homes the cursor),
    // then the whole display erased.
    out_ += "\x1b[0;" + std::to_string(SgrColour(colour())) + ";40m\x1b[1;24r\x1b[H\x1b[2J";
    drawn_colour_ = colour();
    cleared_ = true;
    for (auto& line : shown_) line.fill(Cell{});
    dirty_.fill(Span{});
    SetKnownCursor(1, 1);
  }

  void EndUpdate() override { Flush(); }

  // On the terminal of the screen the line is drawn like any other, in the current
  // colour, but handed to standard error; elsewhere it goes there as it is.
  void WriteErrorLine(std::string_view line) override {
    Flush();
    if (!SameTerminal(fd_, STDERR_FILENO)) {
      std::string bytes(line);
      bytes += '\n';
      WriteAll(STDERR_FILENO, bytes);
      return;
    }
    WriteLine(line);
    if (cleared_) PlaceCursor(row(), std::min(column(), kScreenColumns));
    WriteAll(STDERR_FILENO, out_);
    out_.clear();
  }

  void Flush() override {
    if (cleared_) {
      DrawChanges();
      PlaceCursor(row(), std::min(column(), kScreenColumns));
    }
    Send();
  }

 protected:
  // Once the screen is cleared, a cell put is only noted, and the update sends the
  // cells that then differ from what the terminal shows. Before, the bytes go as a stream.
  void OnPut(int row, int column, const Cell& cell) override {
    if (cleared_)
      dirty_[row - 1].Add(column);
    else
      DrawCell(row, column, cell);
  }

  void OnLineEnd() override {
    if (!cleared_) out_ += "\r\n";
  }

  void OnScroll() override {
    if (!cleared_) return;  // the stream's own line end scrolled the terminal
    // The terminal scrolls what it shows; the cells put and not yet sent go up with
    // the rows they were put in.
    std::move(shown_.begin() + 1, shown_.begin() + kTextRows, shown_.begin());
    shown_[kTextRows - 1].fill(Cell{});
    std::move(dirty_.begin() + 1, dirty_.begin() + kTextRows, dirty_.begin());
    dirty_[kTextRows - 1] = Span{};
    out_ +=
        "\x1b[24;1H\x1b"
        "D";  // index on the bottom row of the scroll region
    SetKnownCursor(kTextRows, 1);
  }

 private:
  // The columns of one row put since the last update, from..to; empty when from > to.
  struct Span {
    int from = kScreenColumns + 1;
    int to = 0;
    void Add(int column) {
      from = std::min(from, column);
      to = std::max(to, column);
    }
  };

  // Cells written again rather than a cursor position of up to eight bytes.
  static constexpr int kLongestBridge = 4;

  static bool IsBlank(const Cell& cell) { return cell.byte == ' ' || cell.byte == '\0'; }

  // A blank looks the same in every colour: the background is black throughout.
  static bool LooksAlike(const Cell& a, const Cell& b) {
    if (IsBlank(a) || IsBlank(b)) return IsBlank(a) && IsBlank(b);
    return a == b;
  }

  // The cells of each row that differ from what the terminal shows. A short run of
  // unchanged cells between two changed ones is written again rather than moved over,
  // when that needs no change of colour: fewer bytes than a cursor position, and the
  // words of a text reach the terminal whole.
  void DrawChanges() {
    for (int row = 1; row <= kScreenRows; ++row) {
      Span& span = dirty_[row - 1];
      int drawn = 0;  // the last column drawn in this row, 0 for none yet
      for (int column = span.from; column <= span.to; ++column) {
        const Cell& cell = At(row, column);
        if (LooksAlike(cell, shown_[row - 1][column - 1])) continue;
        if (drawn > 0 && column - drawn - 1 <= kLongestBridge && Bridgeable(row, drawn + 1, column))
          for (int gap = drawn + 1; gap < column; ++gap) DrawCell(row, gap, At(row, gap));
        DrawCell(row, column, cell);
        drawn = column;
      }
      span = Span{};
    }
  }

  // True when the cells from..to-1 of the row can be written again in the colour set.
  bool Bridgeable(int row, int from, int to) const {
    for (int column = from; column < to; ++column) {
      const Cell& cell = At(row, column);
      if (!IsBlank(cell) && cell.colour != drawn_colour_) return false;
    }
    return true;
  }

  void DrawCell(int row, int column, const Cell& cell) {
    if (cleared_) PlaceCursor(row, column);
    // On the cleared screen a blank is written in whatever colour is set.
    if (cell.colour != drawn_colour_ && !(cleared_ && IsBlank(cell))) {
      out_ += "\x1b[0;" + std::to_string(SgrColour(cell.colour)) + ";40m";
      drawn_colour_ = cell.colour;
    }
    out_ += Cp437Glyph(static_cast<unsigned char>(cell.byte));
    if (cleared_) shown_[row - 1][column - 1] = cell;
    // After column 80 terminals differ in where the cursor is; the next byte moves.
    if (column < kScreenColumns)
      SetKnownCursor(row, column + 1);
    else
      cursor_known_ = false;
  }

  void SetKnownCursor(int row, int column) {
    cursor_known_ = true;
    cursor_row_ = row;
    cursor_column_ = column;
  }

  void PlaceCursor(int row, int column) {
    if (cursor_known_ && cursor_row_ == row && cursor_column_ == column) return;
    out_ += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    SetKnownCursor(row, column);
  }

  void Send() {
    if (!broken_ && !out_.empty()) broken_ = !WriteAll(fd_, out_);
    out_.clear();
  }

  // Colours back to the terminal's own, scrolling over the whole screen again (which
  // homes the cursor), and the cursor back under what was written.
  void Restore() {
    if (cleared_) {
      DrawChanges();
      out_ += "\x1b[0m\x1b[r";
      cursor_known_ = false;
      PlaceCursor(row(), std::min(column(), kScreenColumns));
    } else if (drawn_colour_ >= 0) {
      out_ += "\x1b[0m";
    }
    Send();
  }

  int fd_;
  std::string out_;
  bool cleared_ = false;
  bool broken_ = false;
  int drawn_colour_ = -1;  // the colour the terminal writes in, -1 before the first
  bool cursor_known_ = false;
  int cursor_row_ = 0;
  int cursor_column_ = 0;
  // What the terminal shows since the first clear, and the cells put since the last
  // update was sent, by row.
  std::array<std::array<Cell, kScreenColumns>, kScreenRows> shown_{};
  std::array<Span, kScreenRows> dirty_{};
};

}  // namespace

int SgrColour(int colour) {
  // PC palette order (blue first) to ANSI order (red first); 8 to 15 are the bright set.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int c = colour & 0x0F;
  return (c < 8 ? 30 : 90) + kAnsi[c & 7];
}

std::unique_ptr<Console> MakeTerminalConsole(int fd) {
  return std::make_unique<TerminalConsole>(fd);
}

}  // namespace tabulon
