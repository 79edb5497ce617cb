// The hidden pages of runs ended by SIGKILL, as the built program meets them: the next
// run removes every one that no run holds, and never one that a live run holds.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "nightly_job/job_folder.h"
#include "support/batch_process.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace tabulon {
namespace {

using testing::HiddenEntries;
using testing::TempDir;
using Names = std::vector<std::string>;

// A run of the job in `dir` held in its log's first line, its hidden page made.
struct HeldRun {
  explicit HeldRun(const TempDir& dir) {
    testing::BatchOptions options = testing::JobIn(dir.path());
    options.stdout_fd = out.write_end();
    run = std::make_unique<testing::BatchProcess>(options);
  }
  testing::StalledPipe out;
  std::unique_ptr<testing::BatchProcess> run;
};

// Waits until `dir` holds `count` hidden entries; false when that never comes.
bool WaitForHidden(const TempDir& dir, std::size_t count) {
  return testing::WaitUntil([&] { return HiddenEntries(dir.path()).size() == count; });
}

// Fifty runs at once, each holding its hidden page: none removes another's. Killed, they
// leave fifty; one complete run after them leaves none.
TEST(LeftoverPages, FiftyKilledRunsLeaveNothingAfterOneCompleteRun) {
  constexpr std::size_t kRuns = 50;
  TempDir dir;
  testing::WriteJob(dir.path(), "page.html");
  std::vector<std::unique_ptr<HeldRun>> runs;
  for (std::size_t started = 1; started <= kRuns; ++started) {
    runs.push_back(std::make_unique<HeldRun>(dir));
    ASSERT_TRUE(WaitForHidden(dir, started))
        << "run " << started << ": " << HiddenEntries(dir.path()).size() << " hidden pages";
  }
  for (const auto& held : runs) held->run->Signal(SIGKILL);
  for (const auto& held : runs) EXPECT_EQ(held->run->Wait(), 128 + SIGKILL);
  ASSERT_EQ(HiddenEntries(dir.path()).size(), kRuns) << "SIGKILL leaves each hidden page";
  const testing::BatchResult complete = testing::RunBatch(testing::JobIn(dir.path()));
  EXPECT_EQ(complete.status, 0) << complete.err;
  EXPECT_EQ(HiddenEntries(dir.path()), Names());
  EXPECT_NE(testing::ReadFile(dir / "page.html").find("</html>\r\n"), std::string::npos);
}

// A run that starts and completes while another is held keeps the held run's hidden
// page; the held run then completes from it.
TEST(LeftoverPages, AHiddenPageALiveRunHoldsSurvivesAnotherRun) {
  TempDir dir;
  testing::WriteJob(dir.path(), "page.html");
  HeldRun held(dir);
  ASSERT_TRUE(WaitForHidden(dir, 1)) << "the run never began its page";
  const Names live = HiddenEntries(dir.path());
  const testing::BatchResult other = testing::RunBatch(testing::JobIn(dir.path()));
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(HiddenEntries(dir.path()), live);
  held.out.Drain();
  EXPECT_EQ(held.run->Wait(), 0) << held.run->Stderr();
  EXPECT_EQ(HiddenEntries(dir.path()), Names());
  EXPECT_NE(testing::ReadFile(dir / "page.html").find("</html>\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tabulon
