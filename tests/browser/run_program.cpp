/*
 * Runs one program to its end: RunProgram builds the argument array and forks, StartChild
 * redirects the streams and executes, and the parent turns the wait status into one number.
 */
#include "browser/run_program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace tabulon::testing {
namespace {

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void StartChild(const ProgramRun& run, char* const* argv) {
  setsid();
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(run.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(run.stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The output paths were opened before chdir, so relative ones start from the caller's folder.
  if (in < 0 || out < 0 || err < 0 || chdir(run.directory.c_str()) != 0) _exit(127);
  dup2(in, STDIN_FILENO);
  dup2(out, STDOUT_FILENO);
  dup2(err, STDERR_FILENO);
  execv(argv[0], argv);
  _exit(127);
}

}  // namespace

int RunProgram(const ProgramRun& run) {
  // Built before fork so that the child allocates nothing; argv points into these strings.
  std::vector<std::string> args = run.argv;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) StartChild(run, argv.data());
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace tabulon::testing
