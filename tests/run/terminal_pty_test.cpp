// The built program on a pseudo-terminal: the screen it draws, the report's wait that
// a key ends without taking the key and the failure's line after it, Ctrl+S and
// Ctrl+C, SIGTERM and SIGHUP, the terminal's settings given back, the log when
// standard output is no terminal or the terminal is dumb, hostile bytes.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "run/terminal_runs.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"
#include "support/vt_screen.h"

namespace tabulon {
namespace {

using testing::LakesRun;
using testing::PtyOptions;
using testing::PtyRun;
using testing::RunFiles;
using testing::TempDir;
using testing::VtScreen;

constexpr const char* kReportEnd = "Press any key or wait for 30 seconds";

struct Started {
  TempDir directory;
  std::unique_ptr<PtyRun> pty;
  explicit Started(const RunFiles& files, PtyOptions options = {}) {
    testing::Install(files, directory.path());
    options.directory = directory.path();
    options.arguments = {files.argument};
    pty = std::make_unique<PtyRun>(options);
  }
  // The run's folder as the program names it.
  std::string folder() const { return std::filesystem::canonical(directory.path()).string(); }
};

// What the terminal shows after everything the program wrote to it.
VtScreen ScreenOf(const PtyRun& pty) {
  VtScreen screen;
  screen.Feed(pty.Output());
  return screen;
}

void ExpectScreen(const VtScreen& terminal, const MemoryScreen& expected, const std::string& what) {
  EXPECT_EQ(terminal.faults(), std::vector<std::string>{}) << what;
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(terminal.RowText(row), expected.RowText(row)) << what << ", row " << row;
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (expected.At(row, column).byte == ' ') continue;
      EXPECT_EQ(terminal.At(row, column).colour, expected.At(row, column).colour)
          << what << ", row " << row << ", column " << column;
    }
  }
  EXPECT_EQ(terminal.row(), expected.row()) << what;
  EXPECT_EQ(terminal.column(), expected.column()) << what;
  EXPECT_EQ(terminal.scroll_bottom(), kScreenRows) << what << ": whole-screen scrolling given back";
  EXPECT_TRUE(terminal.colour_reset()) << what << ": the terminal's colours given back";
}

void ExpectModesGivenBack(const PtyRun& pty, const std::string& what) {
  const termios now = pty.Modes();
  const termios& before = pty.initial_modes();
  EXPECT_EQ(now.c_lflag, before.c_lflag) << what << ": echo and line editing as before";
  EXPECT_EQ(now.c_iflag, before.c_iflag) << what;
  EXPECT_TRUE(std::equal(std::begin(now.c_cc), std::end(now.c_cc), std::begin(before.c_cc)))
      << what;
}

TEST(TerminalPty, CompleteRunDrawsTheScreenAndGivesTheTerminalBack) {
  const RunFiles files = LakesRun();
  Started run(files);
  EXPECT_EQ(run.pty->Wait(), 0);
  ExpectScreen(ScreenOf(*run.pty), testing::RunInProcess(files)->screen, "complete run");
  ExpectModesGivenBack(*run.pty, "complete run");
}

// Every failure: the report drawn where the run left the cursor, the wait that one key
// pressed during it ends, the key left unread, the error number as the status.
TEST(TerminalPty, ReportWaitsForAKeyAndLeavesItUnread) {
  struct Case {
    const char* what;
    RunFiles files;
    std::string typeahead;  // typed before the program starts; must not end the wait
    std::string shown;      // the first 8 bytes of the failure's line after "tabulon: "
  };
  const Case cases[] = {
      {"no header template: before the clear", testing::Without(LakesRun(), "header.txt"), "",
       "header.t"},
      {"no nodelist, with keys typed earlier", testing::Without(LakesRun(), "LAKES.123"), "ab",
       "LAKES.*:"},
      {"a bad line after a node line", LakesRun(std::string(testing::kLakesNodelist) + ",9\r\n"),
       "", "LAKES.12"},
  };
  for (const Case& c : cases) {
    PtyOptions options;
    options.typeahead = c.typeahead;
    Started run(c.files, options);
    ASSERT_TRUE(run.pty->WaitForOutput(kReportEnd)) << c.what << "\n" << run.pty->Output();
    ASSERT_TRUE(run.pty->WaitUntilWaitingForKey())
        << c.what << ": the wait ended before a key was pressed";
    EXPECT_EQ(run.pty->Output().find("tabulon: "), std::string::npos)
        << c.what << ": the failure's line comes after the wait";
    run.pty->Press("k");
    const auto expected = testing::RunInProcess(c.files, 0, run.folder());
    EXPECT_EQ(run.pty->Wait(), expected->status) << c.what;
    // The screen as before, and the line on the row below the report in its colour.
    const VtScreen screen = ScreenOf(*run.pty);
    ExpectScreen(screen, expected->screen, c.what);
    int line_row = screen.row() - 1;
    while (line_row > 1 && !screen.RowText(line_row).starts_with("tabulon: ")) --line_row;
    EXPECT_EQ(screen.RowText(line_row - 1).substr(0, 36), kReportEnd) << c.what;
    EXPECT_EQ(screen.RowText(line_row).substr(0, 17), "tabulon: " + c.shown) << c.what;
    EXPECT_EQ(screen.At(line_row, 1).colour, screen.At(line_row - 1, 1).colour) << c.what;
    ExpectModesGivenBack(*run.pty, c.what);
    EXPECT_EQ(run.pty->UnreadInput(), c.typeahead + "k") << c.what;
  }
}

// Ctrl+S holds the run at its first write to the screen (the clear); what happens next
// depends on the key or signal that comes while it is held.
TEST(TerminalPty, HeldByCtrlSThenGoOnBreakOrEnd) {
  struct Case {
    const char* what;
    std::string key;  // pressed while held, or empty
    int signal;       // sent while held, or 0
    int status;
    bool prompt;
  };
  const Case cases[] = {
      {"any key lets it go on", "x", 0, 0, false},
      {"Ctrl+C breaks, with the prompt", "\x03", 0, 130, true},
      {"SIGTERM ends it like a break", "", SIGTERM, 128 + SIGTERM, false},
      {"SIGHUP ends it like a break", "", SIGHUP, 128 + SIGHUP, false},
  };
  for (const Case& c : cases) {
    PtyOptions options;
    options.start_held = true;
    Started run(LakesRun(), options);
    ASSERT_TRUE(run.pty->WaitUntilSleeping()) << c.what;
    EXPECT_EQ(run.pty->Output().find("Processing"), std::string::npos)
        << c.what << ": held before the screen";
    if (!c.key.empty()) run.pty->Press(c.key);
    if (c.signal != 0) run.pty->Signal(c.signal);
    if (c.prompt) {
      ASSERT_TRUE(run.pty->WaitForOutput("Press any key to return to system")) << c.what;
      ASSERT_TRUE(run.pty->WaitUntilWaitingForKey()) << c.what;
      run.pty->Press("q");
    }
    EXPECT_EQ(run.pty->Wait(), c.status) << c.what;
    const VtScreen screen = ScreenOf(*run.pty);
    EXPECT_EQ(screen.faults(), std::vector<std::string>{}) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(screen.RowText(8).substr(0, 21), "Processing Completed!") << c.what;
    } else {
      // The break comes right after the clear: "*Break*" at the top left, in light cyan.
      EXPECT_EQ(screen.RowText(1).substr(0, 7), "*Break*") << c.what;
      EXPECT_EQ(screen.At(1, 1).colour, 11) << c.what;
      EXPECT_EQ(screen.RowText(2).substr(0, 33),
                c.prompt ? "Press any key to return to system" : std::string(33, ' '))
          << c.what;
    }
    ExpectModesGivenBack(*run.pty, c.what);
    // The key that ended the hold stays for the shell, as any typed key does.
    EXPECT_EQ(run.pty->UnreadInput(), c.key == "x" ? "x" : "") << c.what;
  }
}

// Standard output no terminal: the log there, LF-ended, and the failure's one line on
// standard error, which is the terminal here; no screen drawn and no wait.
TEST(TerminalPty, StdoutToAFileHoldsTheLogAndStderrTheFailureLine) {
  TempDir out;
  struct Case {
    const char* what;
    RunFiles files;
    std::string log;
    std::string terminal;
  };
  const Case cases[] = {
      {"a complete run", LakesRun(),
       "Processing Lakeside Nodelist File...\n"
       "LAKES.123 -> lakes.htm: 1 zone, 2 host, 3 node and 1 comment rows\n"
       "Processing Completed!\n",
       ""},
      {"no nodelist", testing::Without(LakesRun(), "LAKES.123"), "",
       "tabulon: LAKES.*: File not found (error 53): no file matches; looked for in {dir}; from "
       "SCREEN.CFG, line 2\r\n"},
  };
  for (const Case& c : cases) {
    PtyOptions options;
    options.stdout_file = out / "screen.log";
    Started run(c.files, options);
    EXPECT_EQ(run.pty->Wait(), testing::RunInProcess(c.files)->status)
        << c.what << ": ends without a key";
    EXPECT_EQ(testing::ReadFile(out / "screen.log"), c.log) << c.what;
    std::string terminal = c.terminal;
    if (const auto at = terminal.find("{dir}"); at != std::string::npos)
      terminal.replace(at, 5, run.folder());
    EXPECT_EQ(run.pty->Output(), terminal) << c.what << ": only standard error on the terminal";
    ExpectModesGivenBack(*run.pty, c.what);
  }
}

TEST(TerminalPty, WithoutATerminalTheReportDoesNotWait) {
  TempDir out;
  PtyOptions options;
  options.no_terminal = true;
  options.stdout_file = out / "screen.log";
  Started run(testing::Without(LakesRun(), "LAKES.123"), options);
  // The report's wait would last 30 seconds; without a terminal there is none.
  EXPECT_EQ(run.pty->Wait(), 53) << "the report's own status, at once";
  EXPECT_EQ(testing::ReadFile(out / "screen.log"), "") << "the failure comes before the title";
}

// TERM unset or "dumb": no screen but the log, on the terminal itself, and the failure's
// line without a wait; not one escape sequence.
TEST(TerminalPty, ADumbTerminalGetsTheLog) {
  const std::string log =
      "Processing Lakeside Nodelist File...\r\n"
      "LAKES.123 -> lakes.htm: 1 zone, 2 host, 3 node and 1 comment rows\r\n"
      "Processing Completed!\r\n";
  for (const std::string term : {"dumb", ""}) {
    for (const bool fails : {false, true}) {
      PtyOptions options;
      options.term = term;
      Started run(fails ? testing::Without(LakesRun(), "footer.txt") : LakesRun(), options);
      EXPECT_EQ(run.pty->Wait(), fails ? 53 : 0) << "TERM '" << term << "': ends without a key";
      EXPECT_EQ(run.pty->Output(), fails ? "Processing Lakeside Nodelist File...\r\n"
                                           "tabulon: footer.txt: File not found (error 53): No "
                                           "such file or directory; looked for in " +
                                               run.folder() + "\r\n"
                                         : log)
          << "TERM '" << term << "'";
      ExpectModesGivenBack(*run.pty, "TERM " + term);
    }
  }
}

TEST(TerminalPty, ClosedStdoutPipeStopsTheRunAfterTheTitle) {
  std::string nodelist = "Zone,3,a,b,c,d,e\r\nHost,310,a,b,c,d,e\r\n";
  for (int node = 1; node <= 3000; ++node)
    nodelist += "," + std::to_string(node) + ",Some_BBS,b,c,d,e\r\n";
  PtyOptions options;
  options.stdout_to_closed_pipe = true;
  Started run(LakesRun(nodelist), options);
  EXPECT_EQ(run.pty->Wait(), 75);
  EXPECT_EQ(run.pty->Output(),
            "tabulon: (standard output): Path/File access error (error 75): Broken pipe\r\n");
  // The title's line found no reader, which fails the run: no page, and nothing of the
  // one it was writing.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(run.directory.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"LAKES.123", "SCREEN.CFG", "footer.txt", "header.txt"}));
  ExpectModesGivenBack(*run.pty, "closed pipe");
}

TEST(TerminalPty, HostileBytesInValuesNeverActOnTheTerminal) {
  // Numbers reach the screen, names only the page; a lone CR ends a line early. (A ";"
  // in a line's first nine bytes would make it a comment.)
  const std::string nodelist =
      "Zone,\x1b[5m\x07,Evil\x1b[2J_Zone,Bell\x07Town\x1b]0;owned\x07,Back\b\bSpace,1-555,9600\r\n"
      "Host,\x1b[2J\x1b[31m,a,b,c,d,e\r\n"
      ",\x9b"
      "1m\b\b\x07\x1b"
      "c,a,b,c,d,e\r;A after a lone CR\r\n"
      ",\x1bP+q\x1b\\\x0e\x7f,a,b,c,d,e\r\n";
  const RunFiles files = LakesRun(nodelist, "Net\x1b[?1049h\x1b]2;title\x07\x9d");
  Started run(files);
  EXPECT_EQ(run.pty->Wait(), 0);
  const VtScreen screen = ScreenOf(*run.pty);
  ExpectScreen(screen, testing::RunInProcess(files)->screen, "hostile bytes");
  // Every ESC written is one of the console's own sequences: the small terminal counts
  // any other as a fault, and no byte of a value arrives raw.
  const std::string output = run.pty->Output();
  for (const std::string raw : {"\x1b]", "\x07", "\b", "\x9b", "\x9d",
                                "\x1b"
                                "c",
                                "\x1bP", "\x0e", "\x7f"})
    EXPECT_EQ(output.find(raw), std::string::npos) << "raw bytes reached the terminal";
  EXPECT_EQ(screen.RowText(1).substr(0, 14), "Processing Net");
  const std::string page = testing::ReadFile(run.directory / "lakes.htm");
  EXPECT_NE(page.find("<td>Evil\x1b[2J Zone</td>"), std::string::npos)
      << "names reach the page unchanged";
  EXPECT_NE(page.find("</body></html>"), std::string::npos) << "the conversion completes";
  ExpectModesGivenBack(*run.pty, "hostile bytes");
}

}  // namespace
}  // namespace tabulon
