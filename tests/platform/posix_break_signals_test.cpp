// The process's break signals, each test in a child of its own (a recorded break stays
// for the life of the process): the first one kept, a hold that keeps them waiting
// until its outermost end, and a read that one cuts short answering EINTR.
#include "platform/posix_break_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>

#include "platform/posix_file_system.h"
#include "support/child_process.h"
#include "support/process_watch.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace tabulon {
namespace {

using testing::ChildRun;
using testing::InChild;

// True while `signal` is blocked and waiting to be taken.
bool Waiting(int signal) {
  sigset_t waiting;
  return sigpending(&waiting) == 0 && sigismember(&waiting, signal) == 1;
}

TEST(PosixBreakSignals, TheFirstBreakIsKeptAndAHoldKeepsSignalsUntilItsOutermostEnd) {
  const ChildRun run = InChild([]() -> ChildRun {
    PosixBreakSignals breaks;
    if (breaks.Pending() != 0) return {1, "a break before any signal"};
    breaks.Hold();
    breaks.Hold();
    raise(SIGUSR1);
    if (!Waiting(SIGUSR1)) return {2, "the signal was taken during the hold"};
    if (breaks.Pending() != SIGUSR1) return {3, "the held signal is not the pending break"};
    breaks.Release();
    if (!Waiting(SIGUSR1)) return {4, "the inner hold's end let the signal through"};
    breaks.Release();
    if (Waiting(SIGUSR1)) return {5, "the signal still waits after the hold"};
    if (breaks.Pending() != SIGUSR1) return {6, "the signal was not recorded at the hold's end"};
    raise(SIGTERM);
    if (breaks.Pending() != SIGUSR1) return {7, "a later signal replaced the first break"};
    return {0, ""};
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

extern "C" void TakeNothing(int) {}

// SIGALRM raised while a hold is on: it is a break only when the hold's end hands it to
// the handler that records breaks, so that a signal the run never takes (a harness's
// timer, one blocked before the run) does not keep the old page at the commit point.
TEST(PosixBreakSignals, AHeldSignalIsABreakOnlyWhenTheRunRecordsIt) {
  const struct {
    const char* what;
    bool recorded;        // the run's handler takes SIGALRM, else one that records nothing
    bool blocked_before;  // SIGALRM was blocked before the hold
    int pending_held;     // the pending break during the hold
    int pending_after;    // and once the hold has ended
  } cases[] = {
      {"the run's own break", true, false, SIGALRM, SIGALRM},
      {"another handler's signal", false, false, 0, 0},
      {"a signal blocked before the hold", true, true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ChildRun run = InChild([&]() -> ChildRun {
      PosixBreakSignals breaks;
      if (!c.recorded) {
        struct sigaction other {};
        other.sa_handler = TakeNothing;
        sigemptyset(&other.sa_mask);
        sigaction(SIGALRM, &other, nullptr);
      }
      if (c.blocked_before) {
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        sigprocmask(SIG_BLOCK, &alarm, nullptr);
      }
      breaks.Hold();
      raise(SIGALRM);
      const int held = breaks.Pending();
      breaks.Release();
      const int after = breaks.Pending();
      return {0, std::to_string(held) + " " + std::to_string(after)};
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.text, std::to_string(c.pending_held) + " " + std::to_string(c.pending_after));
  }
}

TEST(PosixBreakSignals, OneThatComesDuringABlockedReadCutsItShortWithEintr) {
  testing::TempDir dir;
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const ChildRun run = InChild([&]() -> ChildRun {
    PosixBreakSignals breaks;
    PosixFileSystem files;
    std::unique_ptr<File> file;
    if (files.OpenForReading(fifo, file) != 0) return {1, "the FIFO does not open"};
    // A writer that writes nothing: the read waits instead of finding the end.
    const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0 || file->ClearNonBlocking() != 0) return {2, "the FIFO cannot be set up"};
    const auto reader = static_cast<pid_t>(syscall(SYS_gettid));
    std::atomic<bool> read_ended = false;
    std::thread signaller([&] {
      // The signal once the read waits; a byte to end a read that the signal did not end.
      if (testing::WaitUntil([&] { return testing::ProcessState(reader) == 'S'; }))
        syscall(SYS_tgkill, getpid(), reader, SIGUSR2);
      if (!testing::WaitUntil([&] { return read_ended.load(); }, std::chrono::seconds(2)))
        (void)!write(writer, "x", 1);
    });
    char byte = 0;
    std::size_t got = 99;
    const int error = file->Read(&byte, 1, got);
    read_ended = true;
    signaller.join();
    close(writer);
    if (error != EINTR || got != 0)
      return {3, "the read answered " + std::to_string(error) + " with " + std::to_string(got) +
                     " bytes"};
    if (breaks.Pending() != SIGUSR2) return {4, "the signal was not recorded"};
    return {0, ""};
  });
  EXPECT_EQ(run.status, 0) << run.text;
}

}  // namespace
}  // namespace tabulon
