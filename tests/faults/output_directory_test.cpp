// The page's directory changed under a running conversion. Made read-only, it does
// not stop the page, which needs no new entry there. Removed, or the page deleted
// from it, the run ends in a fatal error instead of reporting a page that is gone.

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "faults/acting_file_system.h"
#include "faults/fault_world.h"
#include "platform/posix_file_system.h"
#include "support/temp_dir.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

// The page's 10th write: the header's three lines, the table's two, five rows.
constexpr int kChangeAfterWrite = 10;

TEST(OutputDirectory, MadeReadOnlyMidRunThePageIsStillCompleted) {
  const std::string nodelist = GeneratedNodelist(50);
  // Permission bits do not stop root: the run goes to an unprivileged user.
  UnprivilegedFolder dir;
  fs::create_directory(dir / "out");
  WriteRunFiles(dir.path(), "out/nodes.html", nodelist);

  const ChildRun run = dir.Run([&]() -> ChildRun {
    PosixFileSystem posix;
    ActingFileSystem files(posix);
    files.AfterWrite(kChangeAfterWrite, [&] {
      fs::permissions(dir / "out", fs::perms::owner_read | fs::perms::owner_exec);
    });
    InProcessRun conversion;
    RunIn(dir.path(), files, conversion);
    if (access((dir / "out").c_str(), W_OK) == 0) return {kCannotSwitchUser, "the read-only directory is still writable"};
    return {conversion.status, ReadFile(dir / "out" / "nodes.html")};
  });
  if (run.status == kCannotSwitchUser) GTEST_SKIP() << "cannot run as an unprivileged user with a read-only directory: " << run.text;
  EXPECT_EQ(run.status, 0) << run.text;
  EXPECT_TRUE(run.text == UndisturbedPage(nodelist)) << "the page is not the complete page";
}

TEST(OutputDirectory, RemovedMidRunTheRunEndsInAFatalError) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& out)> change;
    int status;
  };
  const Case cases[] = {
      {"the page's directory removed", [](const fs::path& out) { fs::remove_all(out); }, 76},
      {"the page deleted", [](const fs::path& out) { fs::remove(out / "nodes.html"); }, 53},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directory(dir / "out");
    WriteRunFiles(dir.path(), "out/nodes.html", GeneratedNodelist(50));
    PosixFileSystem posix;
    ActingFileSystem files(posix);
    files.AfterWrite(kChangeAfterWrite, [&] { c.change(dir / "out"); });
    InProcessRun run;
    RunIn(dir.path(), files, run);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.keyboard.waits.size(), 1u) << "no fatal-error report";
    EXPECT_FALSE(fs::exists(dir / "out" / "nodes.html") && ReadFile(dir / "out" / "nodes.html").empty())
        << "an empty page was made in place of the one removed";
  }
}

}  // namespace
}  // namespace tabulon::testing
