#include "platform/posix_keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/posix_break_signals.h"
#include "platform/sigttou_block.h"

namespace tabulon {
namespace {

// Blocks the break signals while in scope; `unblocked` is the mask to wait under, so a
// signal that arrives between the check of the pending break and the wait still ends it.
class BreakSignalsBlocked {
 public:
  BreakSignalsBlocked() {
    const sigset_t breaks = BreakSignalSet();
    sigprocmask(SIG_BLOCK, &breaks, &before_);
    unblocked_ = before_;
    for (int signal = 1; signal < NSIG; ++signal)
      if (sigismember(&breaks, signal) == 1) sigdelset(&unblocked_, signal);
  }
  ~BreakSignalsBlocked() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  const sigset_t* unblocked() const { return &unblocked_; }

 private:
  sigset_t before_;
  sigset_t unblocked_;
};

// Waits for `fds` (may be none) under the break signals' unblocked mask.
int WaitFor(pollfd* fds, nfds_t count, std::chrono::milliseconds limit,
            const BreakSignalsBlocked& blocked) {
  const auto ms = std::max<std::chrono::milliseconds::rep>(limit.count(), 0);
  timespec timeout{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  return ppoll(fds, count, &timeout, blocked.unblocked());
}

int KeysWaiting(int fd) {
  int count = 0;
  return ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

// Changes the terminal's settings even from the background, where a change would
// otherwise stop the process (SIGTTOU).
void SetModes(int fd, const termios& modes) {
  const SigttouBlock from_background;
  while (tcsetattr(fd, TCSANOW, &modes) != 0 && errno == EINTR) {
  }
}

// The settings for a wait on one key: no line editing, no echo.
termios KeyWaitModes(termios modes) {
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

}  // namespace

PosixKeyboard::PosixKeyboard() {
  terminal_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal_ < 0 || !InForeground() || tcgetattr(terminal_, &saved_) != 0) return;
  termios run = saved_;
  run.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL);
  run.c_lflag |= NOFLSH;
  run.c_iflag |= IXANY;
  SetModes(terminal_, run);
  modes_taken_ = true;
}

PosixKeyboard::~PosixKeyboard() {
  if (modes_taken_) SetModes(terminal_, saved_);
  if (terminal_ >= 0) close(terminal_);
}

bool PosixKeyboard::InForeground() const {
  return terminal_ >= 0 && tcgetpgrp(terminal_) == getpgrp();
}

bool PosixKeyboard::CanPromptAfterBreak() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

void PosixKeyboard::WaitForKeyOrTimeout(std::chrono::seconds limit) {
  using std::chrono::steady_clock;
  const auto deadline = steady_clock::now() + limit;
  const auto left = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
  };
  const BreakSignalsBlocked blocked;

  termios before{};
  const bool on_terminal = InForeground() && tcgetattr(terminal_, &before) == 0;
  if (on_terminal) {
    SetModes(terminal_, KeyWaitModes(before));
    const int waiting = KeysWaiting(terminal_);
    while (PendingSignal() == 0 && left().count() > 0 && KeysWaiting(terminal_) <= waiting) {
      // With nothing waiting, the terminal wakes us on the first key; with typeahead it
      // is always readable, so we sleep and look at its count again every 20 ms.
      if (waiting > 0) {
        WaitFor(nullptr, 0, std::min(left(), std::chrono::milliseconds(20)), blocked);
        continue;
      }
      pollfd key{terminal_, POLLIN, 0};
      if (WaitFor(&key, 1, left(), blocked) > 0 && (key.revents & (POLLHUP | POLLERR | POLLNVAL)))
        break;
    }
    SetModes(terminal_, before);
    return;
  }
  while (PendingSignal() == 0 && left().count() > 0) WaitFor(nullptr, 0, left(), blocked);
}

void PosixKeyboard::WaitForAnyKey() {
  // A run in the background could not read the key: it would be stopped instead.
  termios before{};
  if (tcgetpgrp(STDIN_FILENO) != getpgrp() || tcgetattr(STDIN_FILENO, &before) != 0) return;
  tcflush(STDIN_FILENO, TCIFLUSH);
  SetModes(STDIN_FILENO, KeyWaitModes(before));
  const BreakSignalsBlocked blocked;
  // A signal (a second Ctrl+C) ends the prompt as a key would.
  pollfd key{STDIN_FILENO, POLLIN, 0};
  if (ppoll(&key, 1, nullptr, blocked.unblocked()) > 0 && (key.revents & POLLIN)) {
    char byte = 0;
    (void)!read(STDIN_FILENO, &byte, 1);
  }
  SetModes(STDIN_FILENO, before);
}

}  // namespace tabulon
