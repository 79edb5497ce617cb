// The program in a real terminal emulator: tmux at 80x25 runs it, and the cells and
// colours it captures are compared with the screen of the same run done in process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "run/terminal_runs.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"
#include "support/vt_screen.h"

namespace tabulon {
namespace {

using testing::LakesRun;
using testing::RunFiles;
using testing::TempDir;

bool HaveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// One tmux server of its own (its socket in the run's directory), with one 80x25 pane whose shell
// runs the program, notes its exit status and then sleeps, so the program's last screen stays to be
// read.
class TmuxPane {
 public:
  TmuxPane(const TempDir& directory, const std::string& argument)
      : socket_((directory / "tmux.socket").string()), status_file_(directory / "status") {
    testing::WriteFile(directory / "tmux.conf", "set -g status off\n");
    // A shell in the pane runs the program and notes its status: tmux does not always
    // collect the status of a pane's own process in time.
    const std::string command = std::string(TABULON_PROGRAM) + " " + argument +
                                "; echo $? >status.new; mv status.new status";
    Tmux("-f " + Quote((directory / "tmux.conf").string()) +
         " new-session -d -x 80 -y 25 -s run -c " + Quote(directory.path().string()) + " " +
         Quote(command + "; exec sleep 600"));
  }
  ~TmuxPane() { Tmux("kill-server"); }

  std::string Tmux(const std::string& arguments) const {
    std::string output;
    FILE* pipe = popen(("tmux -u -S " + Quote(socket_) + " " + arguments + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      output.append(buffer, got);
    pclose(pipe);
    return output;
  }
  std::string Show(const std::string& format) const {
    std::string value = Tmux("display -p -t run " + Quote(format));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  // Polls until `ready` holds; false after the harness's patience.
  template <typename Ready>
  bool Until(Ready ready) const {
    for (int tries = 0; tries < 2000; ++tries) {
      if (ready()) return true;
      poll(nullptr, 0, 5);
    }
    return false;
  }

  // The exit status once the program has ended, else empty.
  std::string Status() const {
    if (!std::filesystem::exists(status_file_)) return "";
    std::string status = testing::ReadFile(status_file_);
    while (!status.empty() && status.back() == '\n') status.pop_back();
    return status;
  }

  // The program: the child of the pane's shell.
  std::string ProgramPid() const {
    const std::string shell = Show("#{pane_pid}");
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream stat(entry.path() / "stat");
      const std::string text((std::istreambuf_iterator<char>(stat)),
                             std::istreambuf_iterator<char>());
      const auto paren = text.rfind(')');
      if (paren == std::string::npos) continue;
      std::istringstream fields(text.substr(paren + 2));
      std::string state, parent;
      fields >> state >> parent;
      if (parent == shell && text.find("(tabulon)") != std::string::npos) return name;
    }
    return "";
  }

  bool WaitingForKey() const {
    const int tty = open(Show("#{pane_tty}").c_str(), O_RDONLY | O_NOCTTY);
    termios modes{};
    const bool editing_off =
        tty >= 0 && tcgetattr(tty, &modes) == 0 && (modes.c_lflag & ICANON) == 0;
    if (tty >= 0) close(tty);
    std::ifstream stat("/proc/" + ProgramPid() + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    const auto paren = text.rfind(')');
    return editing_off && paren != std::string::npos && paren + 2 < text.size() &&
           text[paren + 2] == 'S';
  }

  // The pane's cells, read back through the small terminal.
  testing::VtScreen Capture() const {
    std::string lines = Tmux("capture-pane -p -e -t run");
    if (!lines.empty() && lines.back() == '\n') lines.pop_back();
    std::string fed;
    for (const char c : lines) fed += c == '\n' ? std::string("\r\n") : std::string(1, c);
    testing::VtScreen screen;
    screen.Feed(fed);
    return screen;
  }

 private:
  std::string socket_;
  std::filesystem::path status_file_;
};

void ExpectSameCells(const testing::VtScreen& pane, const MemoryScreen& expected,
                     const std::string& what) {
  EXPECT_EQ(pane.faults(), std::vector<std::string>{}) << what;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string want = expected.RowText(row);
    std::string got = pane.RowText(row);
    want.erase(want.find_last_not_of(' ') + 1);
    got.erase(got.find_last_not_of(' ') + 1);
    EXPECT_EQ(got, want) << what << ", row " << row;
    for (int column = 1; column <= static_cast<int>(want.size()); ++column) {
      if (want[column - 1] == ' ') continue;
      EXPECT_EQ(pane.At(row, column).colour, expected.At(row, column).colour)
          << what << ", row " << row << ", column " << column;
    }
  }
}

TEST(TerminalTmux, CellsAndColoursMatchTheScreenOfTheRun) {
  if (!HaveTmux())
    GTEST_SKIP() << "tmux is not installed; the check in a real terminal emulator is skipped";
  struct Case {
    const char* what;
    RunFiles files;
    bool report;
  };
  const Case cases[] = {
      {"a complete run", LakesRun(), false},
      {"a report after a node line", LakesRun(std::string(testing::kLakesNodelist) + ",9\r\n"),
       true},
      {"hostile bytes and code page glyphs",
       LakesRun("Zone,\x1b[31m\x07\x01\xc9\xcd\xbb,a,b,c,d,e\r\n,\x82t\xe9\x9b"
                "1m,a,b,c,d,e\r\n"),
       false},
  };
  for (const Case& c : cases) {
    TempDir directory;
    testing::Install(c.files, directory.path());
    TmuxPane pane(directory, c.files.argument);
    if (c.report) {
      ASSERT_TRUE(pane.Until([&] {
        return pane.Tmux("capture-pane -p -t run").find("Press any key or wait for 30 seconds") !=
                   std::string::npos &&
               pane.WaitingForKey();
      })) << c.what
          << "\n"
          << pane.Tmux("capture-pane -p -t run");
      pane.Tmux("send-keys -t run k");
    }
    ASSERT_TRUE(pane.Until([&] { return !pane.Status().empty(); }))
        << c.what << ": the program did not end";
    const auto expected = testing::RunInProcess(c.files);
    EXPECT_EQ(pane.Status(), std::to_string(expected->status)) << c.what;
    ExpectSameCells(pane.Capture(), expected->screen, c.what);
    EXPECT_EQ(pane.Show("#{cursor_y},#{cursor_x}"),
              std::to_string(expected->screen.row() - 1) + "," +
                  std::to_string(expected->screen.column() - 1))
        << c.what << ": the shell goes on below the last line";
  }
}

}  // namespace
}  // namespace tabulon
