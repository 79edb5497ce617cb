// Runs the built program on a pseudo-terminal of 80 columns by 25 rows, as a user at
// a terminal would: reads what it writes, presses keys, sends signals, takes its status.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tabulon::testing {

// How long any one step may take before a test gives up on it; never reached by a
// program that behaves.
inline constexpr std::chrono::milliseconds kPatience{10000};

struct PtyOptions {
  std::filesystem::path directory;     // the program's current directory
  std::vector<std::string> arguments;  // after the program's name
  std::string typeahead;               // printable keys typed before the program starts
  // Ctrl+S pressed, and taken by the terminal, before the program starts: its first
  // write to the terminal is held until a key (or a signal that ends it) lets it go.
  bool start_held = false;
  // When set, standard output goes to this file (created anew) instead of the terminal.
  std::filesystem::path stdout_file;
  // Standard output a pipe whose reader has already gone (stdout_file is then unused).
  bool stdout_to_closed_pipe = false;
  // Standard input from /dev/null; the terminal stays the controlling one.
  bool stdin_from_null = false;
  // No controlling terminal at all: a new session, stdin from /dev/null, stdout to
  // `stdout_file` (which must then be set) or a closed pipe, stderr to /dev/null.
  bool no_terminal = false;
  // The TERM the program sees, whatever the tests' own; unset when empty.
  std::string term = "xterm";
  std::string program = TABULON_PROGRAM;
};

class PtyRun {
 public:
  explicit PtyRun(PtyOptions options);
  ~PtyRun();  // kills and reaps a program still running
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  // Every byte the program has written to the terminal so far.
  std::string Output() const;
  // Waits until the output holds `text`; false when `limit` passes first.
  bool WaitForOutput(std::string_view text, std::chrono::milliseconds limit = kPatience);
  // Waits until the program sleeps with the terminal's line editing off: it is in the
  // fatal report's wait or at the break prompt, so a key pressed now is one pressed
  // during the wait. False when it ends or `limit` passes first.
  bool WaitUntilWaitingForKey(std::chrono::milliseconds limit = kPatience);
  // Waits until the program sleeps (in any wait); for runs without a terminal.
  bool WaitUntilSleeping(std::chrono::milliseconds limit = kPatience);

  void Press(std::string_view keys);
  void Signal(int signal);

  // The exit status: the exit code, or 128 plus the signal that killed the program;
  // -1 when it still runs after `limit` (it is killed then). Once it returns, Output()
  // holds everything the program wrote.
  int Wait(std::chrono::milliseconds limit = kPatience);
  // The terminal's settings as they are now, and as they were before the program began.
  termios Modes() const;
  const termios& initial_modes() const { return initial_modes_; }
  // After the program has ended: the keys still waiting, unread, in the terminal's
  // input. Reads them, and leaves the terminal's line editing off.
  std::string UnreadInput();

  pid_t pid() const { return pid_; }

 private:
  void ReadOutput();
  void DrainOutput();
  void HoldOutput();

  int master_ = -1;
  int slave_ = -1;  // held open so the terminal and its input outlive the program
  int wake_[2] = {-1, -1};
  pid_t pid_ = -1;
  int status_ = -2;  // -2 while running
  termios initial_modes_{};
  mutable std::mutex mutex_;
  std::condition_variable grown_;
  std::string output_;
  std::thread reader_;
};

}  // namespace tabulon::testing
