// The signals that end a nightly run, sent to the built program: each ends it as
// SIGTERM does, and none that comes while the page is put in place leaves half of it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "nightly_job/job_folder.h"
#include "support/batch_process.h"
#include "support/process_watch.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using testing::BatchProcess;
using testing::HiddenEntries;
using testing::ReadFile;
using testing::StalledPipe;
using testing::TempDir;
using testing::WaitUntil;

// A sanitized program takes a preloaded library after its runtime only when told to.
std::string AsanOptions() {
  const char* given = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (given != nullptr ? given : "") +
         ":verify_asan_link_order=0";
}

const std::string kOldPage = "<p>last night's page</p>\r\n";

// Each signal stops a run held in its log's first line, with the new page half
// written beside the old one: the signal's status, no core, the hidden page gone.
TEST(BreakSignals, EachEndsTheRunAsSigtermDoes) {
  const int signals[] = {SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF};
  for (const int signal : signals) {
    SCOPED_TRACE(strsignal(signal));
    TempDir dir;
    testing::WriteJob(dir.path(), "page.html");
    testing::WriteFile(dir / "page.html", kOldPage);
    StalledPipe out;
    testing::BatchOptions options = testing::JobIn(dir.path());
    options.stdout_fd = out.write_end();
    BatchProcess run(options);
    WaitUntil([&] { return !HiddenEntries(dir.path()).empty(); });
    ASSERT_EQ(HiddenEntries(dir.path()).size(), 1u) << "the run never began its page";
    ASSERT_TRUE(run.WaitUntilSleeping());
    run.Signal(signal);
    EXPECT_EQ(run.Wait(), 128 + signal);
    EXPECT_FALSE(run.dumped_core());
    EXPECT_TRUE(testing::TellsOfABreak(run.Stderr())) << run.Stderr();
    EXPECT_EQ(ReadFile(dir / "page.html"), kOldPage);
    EXPECT_EQ(HiddenEntries(dir.path()), std::vector<std::string>());
  }
}

// A signal sent during a call of the commit made to take a second.
struct CommitCase {
  const char* slow;  // "fsync" or "rename"
  int nth;           // the signal comes during this call of it
  int signal;
  bool new_page;  // the run completes with the new page
};

// The page of a complete run of the job, today.
std::string CompletePage() {
  TempDir dir;
  testing::WriteJob(dir.path(), "page.html");
  if (testing::RunBatch(testing::JobIn(dir.path())).status != 0) return "(the run failed)";
  return ReadFile(dir / "page.html");
}

void ExpectOneWholePage(const CommitCase& c, const std::string& complete) {
  SCOPED_TRACE(std::string(strsignal(c.signal)) + " during " + c.slow + " #" +
               std::to_string(c.nth));
  TempDir dir;
  testing::WriteJob(dir.path(), "page.html");
  testing::WriteFile(dir / "page.html", kOldPage);
  const fs::path mark = dir / "calls.mark";
  testing::BatchOptions options = testing::JobIn(dir.path());
  options.environment = {"LD_PRELOAD=" TABULON_SLOW_COMMIT,
                         std::string("TABULON_SLOW_CALL=") + c.slow,
                         "TABULON_SLOW_MARK=" + mark.string(), AsanOptions()};
  BatchProcess run(options);
  const auto calls = [&] { return fs::exists(mark) ? fs::file_size(mark) : 0; };
  const auto running = [&] {
    const char state = testing::ProcessState(run.pid());
    return state != 0 && state != 'Z';
  };
  const auto wanted = static_cast<std::uintmax_t>(c.nth);
  WaitUntil([&] { return !running() || calls() >= wanted; });
  ASSERT_EQ(calls(), wanted) << "the slow call never came";
  run.Signal(c.signal);
  const int status = run.Wait();
  const std::string err = run.Stderr();
  if (c.new_page) {
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(ReadFile(dir / "page.html"), complete);
    EXPECT_NE(run.Stdout().find("Processing Completed!"), std::string::npos) << run.Stdout();
    EXPECT_FALSE(testing::TellsOfABreak(err)) << err;
  } else {
    EXPECT_EQ(status, 128 + c.signal) << err;
    EXPECT_EQ(ReadFile(dir / "page.html"), kOldPage);
    EXPECT_TRUE(testing::TellsOfABreak(err)) << err;
  }
  fs::remove(mark);
  EXPECT_EQ(HiddenEntries(dir.path()), std::vector<std::string>());
}

// A signal sent while the page goes to the disk or is renamed into place: before the
// rename the run keeps the old page and ends as a break; from the rename on it
// completes. Either way one whole page and no hidden file.
TEST(BreakSignals, OneThatComesDuringTheCommitLeavesOneWholePage) {
  const CommitCase cases[] = {
      {"fsync", 1, SIGTERM, false}, {"fsync", 1, SIGINT, false},  {"fsync", 1, SIGHUP, false},
      {"fsync", 1, SIGUSR1, false}, {"rename", 1, SIGTERM, true}, {"rename", 1, SIGQUIT, true},
  };
  const std::string complete = CompletePage();
  for (const CommitCase& c : cases) ExpectOneWholePage(c, complete);
}

// The folder goes to the disk after the rename (its fsync is the second one): a signal
// then finds the run complete.
TEST(BreakSignals, OneThatComesDuringTheFoldersFsyncFindsTheRunComplete) {
  ExpectOneWholePage({"fsync", 2, SIGTERM, true}, CompletePage());
}

}  // namespace
}  // namespace tabulon
