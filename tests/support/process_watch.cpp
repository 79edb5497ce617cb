/*
 * Follows a process from outside, through its /proc entry and through waitpid. Both timed waits
 * look first and check the deadline afterwards, so even a zero limit gets one look, and they nap
 * two milliseconds between looks. A child that outlasts its limit in ReapWithin() goes through
 * KillAndReap(), so no zombie is left behind.
 */
#include "support/process_watch.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

namespace tabulon::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Sleeps a little while a condition is polled.
void Nap() { poll(nullptr, 0, 2); }

}  // namespace

char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold anything; the state follows its last ')'.
  const std::size_t close_paren = text.rfind(')');
  // In "42 (a) b) S 1" the last ')' is followed by a blank, so the letter sits two places on. An
  // entry that cannot be read gives empty text, hence 0.
  return close_paren == std::string::npos || close_paren + 2 >= text.size() ? 0
                                                                            : text[close_paren + 2];
}

bool WaitUntilAsleep(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    const char state = ProcessState(pid);
    if (state == 0 || state == 'Z') return false;
    if (state == 'S') return true;
    if (Clock::now() > deadline) return false;
    Nap();
  }
}

int ReapWithin(pid_t pid, std::chrono::milliseconds limit, bool* core) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid) {
      if (core != nullptr) *core = WIFSIGNALED(status) && WCOREDUMP(status);
      // A child ended by SIGKILL, signal 9, gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (got < 0 && errno != EINTR) return -1;
    if (Clock::now() > deadline) {
      KillAndReap(pid);
      return -1;
    }
    Nap();
  }
}

void KillAndReap(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  // Only an interrupted wait is repeated; any other failure ends the loop.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace tabulon::testing
