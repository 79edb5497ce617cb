#include "platform/posix_log.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

#include "platform/posix_keyboard.h"

namespace tabulon {
namespace {

constexpr int kEndingPatienceMs = 200;

// True when `fd` takes a write now or within `ms`; a stream that is no pipe or
// socket (a file, /dev/null) always does.
bool TakesWrite(int fd, int ms) {
  pollfd ready{fd, POLLOUT, 0};
  int got;
  do {
    got = poll(&ready, 1, ms);
  } while (got < 0 && errno == EINTR);
  return got > 0 && (ready.revents & POLLOUT) != 0;
}

class Stream {
 public:
  explicit Stream(int fd) : fd_(fd) {}

  void PutLine(std::string_view line) {
    if (given_up_) return;
    std::string bytes;
    bytes.reserve(line.size() + 1);
    bytes.append(line);
    bytes.push_back('\n');
    std::string_view rest = bytes;
    while (!rest.empty()) {
      // A line handed over in pieces of at most a pipe's atomic size, so that a
      // stream that says it is ready takes each piece without blocking.
      if (PendingSignal() != 0 && !TakesWrite(fd_, kEndingPatienceMs)) return;
      const std::size_t piece =
          PendingSignal() != 0 ? std::min<std::size_t>(rest.size(), PIPE_BUF) : rest.size();
      const ssize_t put = ::write(fd_, rest.data(), piece);
      if (put >= 0) {
        rest.remove_prefix(static_cast<std::size_t>(put));
        continue;
      }
      if (errno == EINTR) continue;  // a break signal: the check above decides
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        TakesWrite(fd_, PendingSignal() != 0 ? kEndingPatienceMs : -1);
        continue;
      }
      if (errno == EPIPE) RecordBreak(SIGPIPE);
      given_up_ = true;
      return;
    }
  }

 private:
  int fd_;
  bool given_up_ = false;
};

class PosixLog final : public Log {
 public:
  PosixLog(int out, int err) : out_(out), err_(err) { signal(SIGPIPE, SIG_IGN); }
  void Progress(std::string_view line) override { out_.PutLine(line); }
  void Trouble(std::string_view line) override { err_.PutLine(line); }

 private:
  Stream out_;
  Stream err_;
};

class QuietConsole final : public Console {
 public:
  void Clear() override {}
  void SetColour(int) override {}
  void Move(int, int) override {}
  void Write(std::string_view) override {}
  void WriteLine(std::string_view) override {}
  bool Draws() const override { return false; }
};

}  // namespace

std::unique_ptr<Log> MakePosixLog(int out, int err) { return std::make_unique<PosixLog>(out, err); }

std::unique_ptr<Console> MakeQuietConsole() { return std::make_unique<QuietConsole>(); }

}  // namespace tabulon
