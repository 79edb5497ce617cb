/*
 * Starts a program in a forked child and collects its status and output. The constructor prepares
 * the output folder, arguments and environment, then forks; the child sets up its descriptors,
 * limits, account and signals before the exec. Wait reaps the child and stores the status, and the
 * destructor kills a child not yet reaped and removes the folder. Output must therefore be read
 * while the object lives, and is complete only once the program has ended.
 */
#include "support/batch_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "support/process_watch.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty, as standard output does when it went to the
// caller's descriptor.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void StartChild(const BatchOptions& o, const char* out_path, const char* err_path,
                             char* const* argv, char* const* envp) {
  // A new session has no controlling terminal.
  setsid();
  const int in = open("/dev/null", O_RDONLY);
  const int out =
      o.stdout_fd >= 0 ? o.stdout_fd : open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(err_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Folder and files are opened with the test's own rights, before any switch of account: mkdtemp
  // makes the output folder for its owner only. Failure here exits with 126, a failed switch to
  // `account` with 125, a failed exec with 127.
  if (in < 0 || out < 0 || err < 0 || chdir(o.directory.c_str()) != 0) _exit(126);
  dup2(in, STDIN_FILENO);
  dup2(out, STDOUT_FILENO);
  dup2(err, STDERR_FILENO);
  // Drops the originals of the duplicated descriptors too; a leftover write end of a pipe would
  // keep its reader from seeing the end.
  for (int fd = 3; fd < 256; ++fd) close(fd);
  if (o.close_stdin) close(STDIN_FILENO);
  if (o.close_stdout) close(STDOUT_FILENO);
  if (o.close_stderr) close(STDERR_FILENO);
  // No core file wherever the program is run; a core is still seen in the status.
  rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  if (o.file_size_limit) {
    rlimit limit{*o.file_size_limit, *o.file_size_limit};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (o.address_space_limit) {
    rlimit limit{*o.address_space_limit, *o.address_space_limit};
    setrlimit(RLIMIT_AS, &limit);
  }
  // The user goes last: once root is given up, the groups can no longer be changed.
  if (o.account && (setgroups(o.account->groups.size(), o.account->groups.data()) != 0 ||
                    setgid(o.account->gid) != 0 || setuid(o.account->uid) != 0))
    _exit(125);
  // The test's own signal settings are not the program's to inherit.
  if (o.umask) umask(*o.umask);
  if (o.user && (setgroups(0, nullptr) != 0 || setgid(o.group) != 0 || setuid(*o.user) != 0))
    _exit(126);
  // The signal mask and ignored signals survive an exec, so both are reset here.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
  execve(argv[0], argv, envp);
  _exit(127);
}

// A copy of `program` in a folder every account may enter, made once for the test's
// process and removed at its end: a run as another account cannot reach the build's own
// program when the checkout lies in a folder only its owner may enter (mktemp -d).
class ReachableCopy {
 public:
  explicit ReachableCopy(const fs::path& program) {
    std::string pattern = (fs::temp_directory_path() / "tabulon-program-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    // mkdtemp leaves the folder closed to other accounts, so it is opened for reading and
    // entering.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
    copy_ = folder_ / program.filename();
    fs::copy_file(program, copy_);
    fs::permissions(copy_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  }
  ~ReachableCopy() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  ReachableCopy(const ReachableCopy&) = delete;
  ReachableCopy& operator=(const ReachableCopy&) = delete;
  const fs::path& path() const { return copy_; }

 private:
  fs::path folder_;
  fs::path copy_;
};

// The program a run as another account starts: the built one, copied where it can reach.
std::string ProgramForAnotherAccount(const std::string& program) {
  if (program != TABULON_PROGRAM) return program;
  // Made at the first call and shared by later runs. The forked child leaves through _exit, which
  // skips static destructors, so it cannot remove the copy.
  static const ReachableCopy copy(program);
  return copy.path().string();
}

}  // namespace

BatchProcess::BatchProcess(BatchOptions options) {
  std::string pattern = (fs::temp_directory_path() / "tabulon-batch-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  output_dir_ = pattern;
  if (options.account || options.user) options.program = ProgramForAnotherAccount(options.program);
  // Links are resolved because WaitUntilHolding compares this path with the target of
  // /proc/<pid>/exe.
  program_ = fs::weakly_canonical(options.program);
  const std::string out = (output_dir_ / "stdout").string();
  const std::string err = (output_dir_ / "stderr").string();
  std::vector<std::string> args{options.program};
  args.insert(args.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  // Pointers are taken only after `args` is complete, since growing the vector could move the
  // strings. All allocation happens before the fork.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The caller's variables come first, so getenv, which takes the first match, finds them ahead of
  // the test's own.
  std::vector<std::string> variables = options.environment;
  for (char** variable = environ; *variable != nullptr; ++variable)
    variables.emplace_back(*variable);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) StartChild(options, out.c_str(), err.c_str(), argv.data(), envp.data());
}

BatchProcess::~BatchProcess() {
  // Status -2 means not yet reaped. After a Wait the number may belong to another process, so it
  // must not be killed.
  if (status_ == -2) KillAndReap(pid_);
  std::error_code ignored;
  fs::remove_all(output_dir_, ignored);
}

int BatchProcess::Wait(std::chrono::milliseconds limit) {
  // Later calls return the stored status, whatever their limit.
  if (status_ == -2) status_ = ReapWithin(pid_, limit, &core_);
  return status_;
}

std::string BatchProcess::Stdout() const { return Slurp(output_dir_ / "stdout"); }
std::string BatchProcess::Stderr() const { return Slurp(output_dir_ / "stderr"); }

void BatchProcess::Signal(int signal) { kill(pid_, signal); }

bool BatchProcess::WaitUntilSleeping(std::chrono::milliseconds limit) {
  return WaitUntilAsleep(pid_, limit);
}

bool BatchProcess::WaitUntilHolding(const fs::path& path, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const fs::path wanted = fs::weakly_canonical(path);
  const fs::path proc = "/proc/" + std::to_string(pid_);
  for (;;) {
    // Until the exec, the descriptors are the test's own.
    std::error_code error;
    const bool started = fs::read_symlink(proc / "exe", error) == program_;
    // Before the exec the path is empty, the iterator reports an error and the loop body is
    // skipped.
    for (const auto& entry : fs::directory_iterator(started ? proc / "fd" : fs::path(), error)) {
      std::error_code link_error;
      if (fs::read_symlink(entry.path(), link_error) == wanted) return true;
    }
    const char state = ProcessState(pid_);
    // The check follows the look at the descriptors, so even a zero limit gets one look. An ended
    // child stays a zombie ('Z') until it is reaped.
    if (state == 0 || state == 'Z' || std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

BatchResult RunBatch(BatchOptions options) {
  BatchProcess process(std::move(options));
  BatchResult result;
  // Waiting comes first so that the output is whole; the texts are copied out before `process`
  // removes its folder.
  result.status = process.Wait();
  result.core = process.dumped_core();
  result.out = process.Stdout();
  result.err = process.Stderr();
  return result;
}

}  // namespace tabulon::testing
