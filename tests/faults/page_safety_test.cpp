// The page is replaced only by a complete one. A failure at any call of the file
// system, a break at any step, SIGTERM, SIGKILL and a second run at the same time all
// leave the old page whole and every input as it was; what the page's path names is
// checked before anything changes; a complete run changes the page alone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "faults/fault_world.h"
#include "files/output_page.h"
#include "platform/memory_screen.h"
#include "platform/posix_break_signals.h"
#include "platform/posix_file_system.h"
#include "platform/system_clock.h"
#include "run/run_sequence.h"
#include "run/screen_progress.h"
#include "support/acting_file_system.h"
#include "support/child_process.h"
#include "support/failing_file_system.h"
#include "support/file_tree.h"
#include "support/temp_dir.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOldPage = "<p>the page of an earlier run</p>\r\n";

// The run files with "nodes.html" as the page, and the old page when asked for, with
// bits that no new file would get.
void Prepare(const fs::path& dir, const std::string& nodelist, bool old_page) {
  WriteRunFiles(dir, "nodes.html", nodelist);
  if (!old_page) return;
  WriteFile(dir / "nodes.html", kOldPage);
  fs::permissions(dir / "nodes.html",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
}

// Breaks that come at their `at`-th look (0: never) and stay pending.
class BreakAtStep : public FakeBreakSignals {
 public:
  explicit BreakAtStep(int at) : at_(at) {}
  int Pending() override {
    if (++looks == at_) Record(SIGINT);
    return FakeBreakSignals::Pending();
  }
  int looks = 0;

 private:
  int at_;
};

int RunWith(const fs::path& dir, FileSystem& files, BreakSignals& breaks) {
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  MemoryScreen screen;
  FakeKeyboard keyboard;
  FixedClock clock;
  Platform platform{files, keyboard, clock, breaks};
  ScreenProgress progress(screen, keyboard);
  const int status = RunConversion(platform, progress, "tabulon.cfg");
  fs::current_path(before);
  return status;
}

TEST(PageSafety, AFailureAtAnyCallOfTheFileSystemChangesNoFile) {
  const std::string nodelist = GeneratedNodelist(12);
  const std::string complete = UndisturbedPage(nodelist);
  int calls = 0;
  {
    TempDir dir;
    Prepare(dir.path(), nodelist, true);
    PosixFileSystem posix;
    FailingFileSystem counting(posix, 0);
    FakeBreakSignals breaks;
    ASSERT_EQ(RunWith(dir.path(), counting, breaks), 0);
    calls = counting.calls();
  }
  ASSERT_GT(calls, 20);
  int failed_runs = 0;
  for (const bool old_page : {false, true}) {
    for (int failing = 1; failing <= calls; ++failing) {
      SCOPED_TRACE("call " + std::to_string(failing) + (old_page ? ", with an old page" : ""));
      TempDir dir;
      Prepare(dir.path(), nodelist, old_page);
      const FileTree before = SnapshotTree(dir.path());
      PosixFileSystem posix;
      FailingFileSystem files(posix, failing);
      FakeBreakSignals breaks;
      const int status = RunWith(dir.path(), files, breaks);
      if (!files.failed()) continue;  // a call this run did not make (no old page)
      if (status == 0) {
        // A call whose failure the run can do without (the ACL of the old page, the
        // folder's flush after the rename): the whole page, and nothing else.
        EXPECT_EQ(ReadFile(dir / "nodes.html"), complete);
        EXPECT_EQ(SnapshotTree(dir.path()).size(), before.size() + (old_page ? 0 : 1));
      } else {
        ++failed_runs;
        EXPECT_EQ(TreeChanges(before, SnapshotTree(dir.path())), "");
      }
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(failed_runs, calls) << "most failures end the run";
}

// Every look for a break comes before the page is in place: once it is, the run is
// complete and takes no break.
TEST(PageSafety, ABreakAtAnyStepChangesNoFileAndNoneComesAfterThePageIsInPlace) {
  const std::string nodelist = GeneratedNodelist(5);
  int steps = 0;
  {
    TempDir dir;
    Prepare(dir.path(), nodelist, true);
    PosixFileSystem files;
    BreakAtStep never(0);
    ASSERT_EQ(RunWith(dir.path(), files, never), 0);
    steps = never.looks;
  }
  for (const bool old_page : {false, true}) {
    for (int step = 1; step <= steps; ++step) {
      SCOPED_TRACE("step " + std::to_string(step) + (old_page ? ", with an old page" : ""));
      TempDir dir;
      Prepare(dir.path(), nodelist, old_page);
      const FileTree before = SnapshotTree(dir.path());
      PosixFileSystem files;
      BreakAtStep breaks(step);
      EXPECT_EQ(RunWith(dir.path(), files, breaks), 128 + SIGINT);
      EXPECT_EQ(TreeChanges(before, SnapshotTree(dir.path())), "");
      if (HasFailure()) return;
    }
  }
}

TEST(PageSafety, SigtermMidRunChangesNoFile) {
  const std::string nodelist = GeneratedNodelist(kNodesOfSeveralWrites);
  ASSERT_GT(UndisturbedPage(nodelist).size(), 4 * kPageBufferSize);
  for (const int write : {1, 2, 3}) {
    SCOPED_TRACE("SIGTERM after write " + std::to_string(write));
    TempDir dir;
    Prepare(dir.path(), nodelist, true);
    const FileTree before = SnapshotTree(dir.path());
    // The signal handler stays with the child that installs it.
    const ChildRun run = InChild([&]() -> ChildRun {
      PosixBreakSignals breaks;
      PosixFileSystem posix;
      ActingFileSystem files(posix);
      files.AfterWrite(write, [] { ::raise(SIGTERM); });
      return {RunWith(dir.path(), files, breaks), ""};
    });
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.text;
    EXPECT_EQ(TreeChanges(before, SnapshotTree(dir.path())), "");
  }
}

TEST(PageSafety, ACompleteRunChangesThePageAloneAndKeepsItsBits) {
  const std::string nodelist = GeneratedNodelist(20);
  TempDir dir;
  Prepare(dir.path(), nodelist, true);
  FileTree expected = SnapshotTree(dir.path());
  PosixFileSystem files;
  FakeBreakSignals breaks;
  ASSERT_EQ(RunWith(dir.path(), files, breaks), 0);
  expected["nodes.html"].bytes = UndisturbedPage(nodelist);
  EXPECT_EQ(TreeChanges(expected, SnapshotTree(dir.path())), "")
      << "the page changed in more than its bytes";
}

// What the page's path names, each as a sysop found it: refused with 75 and nothing
// touched, or replaced with the file beside it left alone.
TEST(PageSafety, WhatThePagePathNamesIsCheckedFirst) {
  struct Case {
    const char* what;
    const char* page;
    std::function<bool(const fs::path& dir)> stage;  // false: cannot be staged here
    int status;
    const char* untouched;  // a file that must keep its bytes ("" for none)
  };
  const auto write = [](const char* name, const char* bytes) {
    return [=](const fs::path& dir) {
      WriteFile(dir / name, bytes);
      return true;
    };
  };
  const Case cases[] = {
      {"a dangling link", "nodes.html",
       [](const fs::path& dir) {
         fs::create_symlink(dir / "web" / "planted.html", dir / "nodes.html");
         return true;
       },
       75, ""},
      {"a link to a file", "nodes.html",
       [](const fs::path& dir) {
         WriteFile(dir / "web" / "target.html", "target");
         fs::create_symlink(dir / "web" / "target.html", dir / "nodes.html");
         return true;
       },
       75, "web/target.html"},
      {"a FIFO", "nodes.html",
       [](const fs::path& dir) { return ::mkfifo((dir / "nodes.html").c_str(), 0644) == 0; }, 75,
       ""},
      {"a device like /dev/null", "nodes.html",
       [](const fs::path& dir) {
         return ::mknod((dir / "nodes.html").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
       },
       75, ""},
      {"a link to /dev/stdout", "nodes.html",
       [](const fs::path& dir) {
         fs::create_symlink("/dev/stdout", dir / "nodes.html");
         return true;
       },
       75, ""},
      {"both case spellings", "nodes.html",
       [&](const fs::path& dir) {
         return write("nodes.html", "lower")(dir) && write("NODES.HTML", "UPPER")(dir);
       },
       0, "NODES.HTML"},
      {"the UTF-8 pair", "nodes-\xc3\xa5.html", write("nodes-\xc3\xa4.html", "a-umlaut"), 0,
       "nodes-\xc3\xa4.html"},
  };
  const std::string nodelist = GeneratedNodelist(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directory(dir / "web");
    WriteRunFiles(dir.path(), c.page, nodelist);
    if (!c.stage(dir.path())) {
      std::cout << "not tried: " << c.what << " cannot be made here (" << std::strerror(errno)
                << ")\n";
      continue;
    }
    const FileTree before = SnapshotTree(dir.path());
    PosixFileSystem files;
    FakeBreakSignals breaks;
    EXPECT_EQ(RunWith(dir.path(), files, breaks), c.status);
    const FileTree after = SnapshotTree(dir.path());
    if (c.status != 0) {
      EXPECT_EQ(TreeChanges(before, after), "");
    } else {
      EXPECT_EQ(ReadFile(dir / c.page), UndisturbedPage(nodelist));
      EXPECT_EQ(after.size(), before.size() + (before.contains(c.page) ? 0 : 1));
    }
    if (*c.untouched != '\0') {
      EXPECT_EQ(after.at(c.untouched), before.at(c.untouched));
    }
  }
}

// As a user who is not root, with umask 222: the page is made read-only, and still
// completed, since it is never opened again.
TEST(PageSafety, Umask222AsAnOrdinaryUser) {
  UnprivilegedFolder dir;
  const std::string nodelist = GeneratedNodelist(10);
  WriteRunFiles(dir.path(), "nodes.html", nodelist);
  const ChildRun run = dir.Run([&]() -> ChildRun {
    ::umask(0222);
    PosixFileSystem files;
    FakeBreakSignals breaks;
    return {RunWith(dir.path(), files, breaks), ""};
  });
  if (run.status == kCannotSwitchUser)
    GTEST_SKIP() << "cannot switch to an unprivileged user: " << run.text;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadFile(dir / "nodes.html"), UndisturbedPage(nodelist));
  EXPECT_EQ(fs::status(dir / "nodes.html").permissions(),
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// The built program, started with its output away from the terminal.
pid_t StartProgram(const fs::path& dir, const char* configuration) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::setsid();  // no controlling terminal: nothing waits for a key
    ::execl(TABULON_PROGRAM, TABULON_PROGRAM, configuration, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return child;
}

int Reap(pid_t child) {
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PageSafety, TwoRunsAtOnceLeaveOneRunsCompletePage) {
  if (!fs::exists(TABULON_PROGRAM))
    GTEST_SKIP() << "the program is not built at " << TABULON_PROGRAM;
  TempDir dir;
  // Two configurations, two nodelists, one page.
  WriteRunFiles(dir.path(), "nodes.html", GeneratedNodelist(20000));
  WriteFile(dir / "other.cfg", "Other Net\r\nothers\r\nnodes.html\r\n");
  WriteFile(dir / "others.100", GeneratedNodelist(15000));
  std::string pages[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(Reap(StartProgram(dir.path(), i == 0 ? "tabulon.cfg" : "other.cfg")), 0);
    pages[i] = ReadFile(dir / "nodes.html");
  }
  ASSERT_NE(pages[0], pages[1]);
  const std::vector<std::string> names = Names(dir.path());
  int torn = 0;
  for (int pair = 0; pair < 50; ++pair) {
    const pid_t first = StartProgram(dir.path(), "tabulon.cfg");
    const pid_t second = StartProgram(dir.path(), "other.cfg");
    EXPECT_EQ(Reap(first), 0);
    EXPECT_EQ(Reap(second), 0);
    const std::string page = ReadFile(dir / "nodes.html");
    if (page != pages[0] && page != pages[1]) ++torn;
    EXPECT_EQ(Names(dir.path()), names) << "pair " << pair << ": a new page was left";
    if (HasFailure()) break;
  }
  EXPECT_EQ(torn, 0) << "pages that are neither run's complete page";
}

TEST(PageSafety, SigkillAtAnyPointLeavesTheOldPageWhole) {
  if (!fs::exists(TABULON_PROGRAM))
    GTEST_SKIP() << "the program is not built at " << TABULON_PROGRAM;
  TempDir dir;
  Prepare(dir.path(), GeneratedNodelist(100000), true);
  const FileTree before = SnapshotTree(dir.path());
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Reap(StartProgram(dir.path(), "tabulon.cfg")), 0);
  const auto run_time = std::chrono::steady_clock::now() - start;
  const std::string complete = ReadFile(dir / "nodes.html");
  // Put the old page back, with its bits.
  WriteFile(dir / "nodes.html", kOldPage);
  fs::permissions(dir / "nodes.html",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  ASSERT_EQ(TreeChanges(before, SnapshotTree(dir.path())), "");

  std::mt19937 random(20261224);
  std::uniform_int_distribution<long long> delay(
      0, std::chrono::duration_cast<std::chrono::microseconds>(run_time).count());
  int completed = 0;
  for (int kill = 0; kill < 30; ++kill) {
    const pid_t child = StartProgram(dir.path(), "tabulon.cfg");
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    ::kill(child, SIGKILL);
    const int status = Reap(child);
    // A run killed after its rename, while it exits, has put the complete page in place.
    const bool renamed = status == 128 + SIGKILL && ReadFile(dir / "nodes.html") == complete;
    if (status == 0 || renamed) {  // it finished first: the page is the complete one
      ++completed;
      EXPECT_EQ(ReadFile(dir / "nodes.html"), complete);
      WriteFile(dir / "nodes.html", kOldPage);
      fs::permissions(dir / "nodes.html",
                      fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
    } else {
      EXPECT_EQ(status, 128 + SIGKILL);
    }
    // A killed run may leave its new page, hidden beside the page, and nothing else.
    FileTree after = SnapshotTree(dir.path());
    int left = 0;
    for (auto it = after.begin(); it != after.end();) {
      if (it->first.starts_with(".nodes.html.")) {
        fs::remove(dir / it->first);
        it = after.erase(it);
        ++left;
      } else {
        ++it;
      }
    }
    EXPECT_LE(left, 1);
    EXPECT_EQ(TreeChanges(before, after), "") << "kill " << kill;
    if (HasFailure()) break;
  }
  EXPECT_LT(completed, 30) << "no kill came before the end of a run";
}

}  // namespace
}  // namespace tabulon::testing
