#include "platform/posix_log.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

#include "platform/posix_break_signals.h"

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

  int PutLine(std::string_view line) {
    if (error_ != 0) return error_;
    std::string bytes;
    bytes.reserve(line.size() + 1);
    bytes.append(line);
    bytes.push_back('\n');
    std::string_view rest = bytes;
    while (!rest.empty()) {
      // A line handed over in pieces of at most a pipe's atomic size, so that a
      // stream that says it is ready takes each piece without blocking.
      if (PendingSignal() != 0 && !TakesWrite(fd_, kEndingPatienceMs)) return 0;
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
      error_ = errno;
      return error_;
    }
    return 0;
  }

 private:
  int fd_;
  int error_ = 0;  // the error that ended the stream; later lines are not tried
};

class PosixLog final : public Log {
 public:
  PosixLog(int out, int err) : out_(out), err_(err) {}
  int WriteOut(std::string_view line) override { return out_.PutLine(line); }
  int WriteErr(std::string_view line) override { return err_.PutLine(line); }

 private:
  Stream out_;
  Stream err_;
};

}  // namespace

std::unique_ptr<Log> MakePosixLog(int out, int err) { return std::make_unique<PosixLog>(out, err); }

}  // namespace tabulon
