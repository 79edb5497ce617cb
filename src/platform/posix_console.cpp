#include "platform/posix_console.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

#include "platform/code_page_437.h"
#include "platform/memory_screen.h"
#include "platform/posix_keyboard.h"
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
    if (cleared_) PlaceCursor(row(), std::min(column(), kScreenColumns));
    Send();
  }

 protected:
  void OnPut(int row, int column, const Cell& cell) override {
    if (cleared_) PlaceCursor(row, column);
    if (cell.colour != drawn_colour_) {
      out_ += "\x1b[0;" + std::to_string(SgrColour(cell.colour)) + ";40m";
      drawn_colour_ = cell.colour;
    }
    out_ += Cp437Glyph(static_cast<unsigned char>(cell.byte));
    // After column 80 terminals differ in where the cursor is; the next byte moves.
    if (column < kScreenColumns)
      SetKnownCursor(row, column + 1);
    else
      cursor_known_ = false;
  }

  void OnLineEnd() override {
    if (!cleared_) out_ += "\r\n";
  }

  void OnScroll() override {
    if (!cleared_) return;  // the stream's own line end scrolled the terminal
    out_ +=
        "\x1b[24;1H\x1b"
        "D";  // index on the bottom row of the scroll region
    SetKnownCursor(kTextRows, 1);
  }

 private:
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
