/*
 * Starts a program on the slave side of a pseudo-terminal and plays the user on the master side.
 * The constructor prepares the terminal, forks, and then starts a thread that gathers everything
 * readable from the master into output_, guarded by mutex_ and announced through grown_. Keys go
 * in through the master, while settings, probes and leftover input are handled through the
 * parent's own slave descriptor. Wait() reaps the child and then pushes an end mark through the
 * terminal, so that the thread has caught up before the output is examined.
 */
#include "support/pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "support/process_watch.h"

namespace tabulon::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Sleeps a little while a condition is polled.
void Nap() { poll(nullptr, 0, 5); }

// Runs in the forked child and never returns. Failures leave through _exit, which skips the exit
// handlers and stdio buffers copied from the parent, and Wait() sees them as ordinary codes: 125
// for no pipe, 126 for a failed chdir, 127 for a failed execve.
[[noreturn]] void StartChild(const PtyOptions& options, int slave) {
  // Only a session leader without a controlling terminal can acquire one, so this must come before
  // TIOCSCTTY.
  setsid();
  if (!options.no_terminal) ioctl(slave, TIOCSCTTY, 0);
  const int null = open("/dev/null", O_RDWR);
  const int terminal = options.no_terminal ? null : slave;
  dup2(options.stdin_from_null || options.no_terminal ? null : terminal, STDIN_FILENO);
  if (options.stdout_to_closed_pipe) {
    int ends[2];
    if (pipe(ends) != 0) _exit(125);
    // With the only read end closed, a write to this pipe raises SIGPIPE or fails with EPIPE.
    close(ends[0]);
    dup2(ends[1], STDOUT_FILENO);
  } else if (!options.stdout_file.empty()) {
    // Opened before the chdir below, so a relative path is resolved against the directory of the
    // tests.
    const int out = open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
  } else {
    dup2(terminal, STDOUT_FILENO);
  }
  dup2(options.no_terminal ? null : terminal, STDERR_FILENO);
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
  std::vector<char*> argv;
  std::string program = options.program;
  argv.push_back(program.data());
  std::vector<std::string> arguments = options.arguments;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable)
    if (std::string_view(*variable).substr(0, 5) != "TERM=") variables.emplace_back(*variable);
  if (!options.term.empty()) variables.push_back("TERM=" + options.term);
  // The pointers are taken once the vector has its final size; growing it afterwards could move
  // the strings and leave them dangling.
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  // An ignored signal stays ignored across execve, so the default is restored whatever the parent
  // had set.
  signal(SIGPIPE, SIG_DFL);
  execve(program.c_str(), argv.data(), envp.data());
  _exit(127);
}

}  // namespace

PtyRun::PtyRun(PtyOptions options) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
    throw std::runtime_error("openpty failed");
  if (pipe(wake_) != 0) throw std::runtime_error("pipe failed");
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  initial_modes_ = Modes();
  if (!options.typeahead.empty()) {
    // Taken by the terminal once it has echoed them, so the program finds them waiting.
    Press(options.typeahead);
    char buffer[256];
    pollfd ready{master_, POLLIN, 0};
    while (output_.find(options.typeahead) == std::string::npos &&
           poll(&ready, 1, static_cast<int>(kPatience.count())) > 0) {
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got <= 0) break;
      // No lock is needed, as the reader thread does not exist yet. The echo stays in output_,
      // ahead of the program's own output.
      output_.append(buffer, static_cast<std::size_t>(got));
    }
  }
  // This follows the typeahead because a stopped terminal would also hold back the echo awaited
  // above.
  if (options.start_held) HoldOutput();
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) StartChild(options, slave_);
  // Started last: until here the typeahead loop and HoldOutput() read master_ themselves, and a
  // second reader would take bytes from them.
  reader_ = std::thread([this] { ReadOutput(); });
}

PtyRun::~PtyRun() {
  // Once Wait() has stored a status the child is normally reaped and its pid may belong to another
  // process, so it is signalled only while the status is still -2.
  if (status_ == -2) KillAndReap(pid_);
  // The byte wakes the reader from a poll that has no timeout. The join must precede the closing,
  // or the thread could use descriptors that are already closed.
  const char stop = 0;
  (void)!write(wake_[1], &stop, 1);
  reader_.join();
  for (const int fd : {master_, slave_, wake_[0], wake_[1]}) close(fd);
}

void PtyRun::ReadOutput() {
  pollfd fds[2] = {{master_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
  char buffer[4096];
  for (;;) {
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[0].revents & POLLIN) {
      const ssize_t got = read(master_, buffer, sizeof buffer);
      if (got > 0) {
        std::lock_guard lock(mutex_);
        output_.append(buffer, static_cast<std::size_t>(got));
        grown_.notify_all();
      }
    }
    if (fds[1].revents & POLLIN) return;
    // A hangup with nothing to read makes poll return at once every time; the nap keeps the loop
    // from spinning.
    if ((fds[0].revents & (POLLHUP | POLLERR)) && !(fds[0].revents & POLLIN)) Nap();
  }
}

std::string PtyRun::Output() const {
  std::lock_guard lock(mutex_);
  return output_;
}

bool PtyRun::WaitForOutput(std::string_view text, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // The search covers all output since the start, so text that arrived before the call succeeds
  // without waiting.
  return grown_.wait_for(lock, limit, [&] { return output_.find(text) != std::string::npos; });
}

bool PtyRun::WaitUntilSleeping(std::chrono::milliseconds limit) {
  return WaitUntilAsleep(pid_, limit);
}

bool PtyRun::WaitUntilWaitingForKey(std::chrono::milliseconds limit) {
  // The program turns line editing off before it takes the count of keys already
  // waiting and then sleeps; seen asleep with it off, it has taken the count.
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    const char state = ProcessState(pid_);
    if (state == 0 || state == 'Z') return false;
    if ((Modes().c_lflag & ICANON) == 0 && state == 'S') return true;
    Nap();
  }
  return false;
}

void PtyRun::Press(std::string_view keys) {
  while (!keys.empty()) {
    // The terminal may take only part of the keys; the rest is offered again.
    const ssize_t put = write(master_, keys.data(), keys.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) throw std::runtime_error("cannot write to the terminal");
    keys.remove_prefix(static_cast<std::size_t>(put));
  }
}

void PtyRun::Signal(int signal) { kill(pid_, signal); }

int PtyRun::Wait(std::chrono::milliseconds limit) {
  // A child can be reaped only once, so later calls return the remembered status, even a -1.
  if (status_ != -2) return status_;
  status_ = ReapWithin(pid_, limit);
  if (status_ != -1) DrainOutput();
  return status_;
}

void PtyRun::HoldOutput() {
  // The terminal takes keys a moment after they are typed. Until it has taken Ctrl+S a
  // probe written to it goes through (and is read back and dropped); once it has, the
  // probe cannot be written.
  Press("\x13");
  const int flags = fcntl(slave_, F_GETFL);
  // On a held terminal a blocking write would never return; now it fails, which ends the loop.
  fcntl(slave_, F_SETFL, flags | O_NONBLOCK);
  std::size_t unread_probes = 0;
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline) {
    if (write(slave_, "p", 1) != 1) break;  // held
    ++unread_probes;
    Nap();
  }
  // The flag belongs to the open file description that the child shares after the fork, so it must
  // be restored before the program starts.
  fcntl(slave_, F_SETFL, flags);
  char buffer[256];
  while (unread_probes > 0) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(kPatience.count())) <= 0) break;
    // Never asks for more than the probes still due: with three written and two read, the next
    // read takes at most one.
    const ssize_t got = read(master_, buffer, std::min(sizeof buffer, unread_probes));
    if (got <= 0) break;
    unread_probes -= static_cast<std::size_t>(got);
  }
}

void PtyRun::DrainOutput() {
  // The terminal hands written bytes to its reader a little later, in order: a mark
  // written after the program has ended arrives after everything it wrote.
  static constexpr std::string_view kMark = "\x01tabulon-harness-end\x02";
  const int flags = fcntl(slave_, F_GETFL);
  fcntl(slave_, F_SETFL, flags | O_NONBLOCK);  // a terminal still held by Ctrl+S: skip
  const bool marked =
      write(slave_, kMark.data(), kMark.size()) == static_cast<ssize_t>(kMark.size());
  fcntl(slave_, F_SETFL, flags);
  if (!marked || !WaitForOutput(kMark)) return;
  std::lock_guard lock(mutex_);
  // The mark is removed so that callers see only the program's bytes. WaitForOutput() released the
  // mutex on returning, so it is taken again here.
  output_.erase(output_.rfind(kMark), kMark.size());
}

termios PtyRun::Modes() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

std::string PtyRun::UnreadInput() {
  termios modes = Modes();
  // With line editing on, read would hand over only finished lines and miss keys typed without
  // Enter. Zero VMIN and VTIME make it return 0 on an empty queue, which ends the loop, and
  // TCSANOW keeps the waiting input where TCSAFLUSH would discard it.
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  tcsetattr(slave_, TCSANOW, &modes);
  std::string input;
  char buffer[256];
  for (ssize_t got; (got = read(slave_, buffer, sizeof buffer)) > 0;)
    input.append(buffer, static_cast<std::size_t>(got));
  return input;
}

}  // namespace tabulon::testing
