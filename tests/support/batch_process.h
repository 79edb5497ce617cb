// The built program run as a nightly job would run it: no terminal, standard output
// and standard error apart (files, a pipe, or closed), limits set before it starts.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tabulon::testing {

struct BatchOptions {
  std::filesystem::path directory;     // the program's current directory
  std::vector<std::string> arguments;  // after the program's name
  // Standard output: this descriptor when set (a pipe), else a file of the run's own;
  // standard error always goes to a file of its own.
  int stdout_fd = -1;
  bool close_stdin = false;
  bool close_stdout = false;
  bool close_stderr = false;
  std::optional<rlim_t> file_size_limit;      // RLIMIT_FSIZE, in bytes
  std::optional<rlim_t> address_space_limit;  // RLIMIT_AS, in bytes
  std::optional<mode_t> umask;                // the test's own when unset
  std::vector<std::string> environment;       // NAME=value, added to the test's own
  std::optional<uid_t> user;                  // run as this user and group (root only)
  gid_t group = 0;
  std::string program = TABULON_PROGRAM;
  // The account the program runs as (a root test only): its user, its group and the
  // other groups it is in. The test's own when unset.
  struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
  };
  std::optional<Account> account;
};

class BatchProcess {
 public:
  explicit BatchProcess(BatchOptions options);
  ~BatchProcess();  // kills and reaps a program still running
  BatchProcess(const BatchProcess&) = delete;
  BatchProcess& operator=(const BatchProcess&) = delete;

  // The exit status, or 128 plus the signal that ended it; -1 when it still runs
  // after `limit` (it is killed then).
  int Wait(std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
  // After Wait: whether the program dumped core, and what it wrote.
  bool dumped_core() const { return core_; }
  std::string Stdout() const;
  std::string Stderr() const;

  void Signal(int signal);
  pid_t pid() const { return pid_; }
  // True once the program holds a descriptor open on `path` (a FIFO, /dev/zero);
  // false when it ends or `limit` passes first.
  bool WaitUntilHolding(const std::filesystem::path& path,
                        std::chrono::milliseconds limit = std::chrono::milliseconds(10000));
  // True once the program sleeps; false when it ends or `limit` passes first.
  bool WaitUntilSleeping(std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

 private:
  std::filesystem::path output_dir_;
  std::filesystem::path program_;
  pid_t pid_ = -1;
  int status_ = -2;  // -2 while running
  bool core_ = false;
};

// A whole run: started, waited for.
struct BatchResult {
  int status = -1;
  bool core = false;
  std::string out;
  std::string err;
};
BatchResult RunBatch(BatchOptions options);

}  // namespace tabulon::testing
