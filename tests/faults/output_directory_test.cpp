// The page's directory changed under a running conversion. Made read-only, it refuses
// the rename that would put the page in place, and the new page cannot be removed
// from it either. Removed, or the new page deleted from it, the run ends in a fatal
// error instead of reporting a page that is gone.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "faults/fault_world.h"
#include "platform/posix_file_system.h"
#include "support/acting_file_system.h"
#include "support/temp_dir.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

// The page's first write: its first full buffer, in the middle of the rows.
constexpr int kChangeAfterWrite = 1;

// The names in `folder`, sorted, one a line.
std::string Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const std::string& name : names) listing += name + "\n";
  return listing;
}

TEST(OutputDirectory, MadeReadOnlyMidRunThePageIsNotPutInPlace) {
  const std::string nodelist = GeneratedNodelist(kNodesOfSeveralWrites);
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
    InProcessRun conversion(files);
    RunIn(dir.path(), conversion);
    if (access((dir / "out").c_str(), W_OK) == 0)
      return {kCannotSwitchUser, "the read-only directory is still writable"};
    return {conversion.status, Names(dir / "out")};
  });
  fs::permissions(dir / "out", fs::perms::owner_all);  // so that the scratch folder can go
  if (run.status == kCannotSwitchUser)
    GTEST_SKIP() << "cannot run as nobody with a read-only directory: " << run.text;
  EXPECT_EQ(run.status, 75) << run.text;
  EXPECT_EQ(run.text.find("nodes.html\n"), std::string::npos) << "no page was put in place";
  EXPECT_TRUE(run.text.starts_with(".nodes.html."))
      << "the folder kept the new page it refused to remove";
}

TEST(OutputDirectory, RemovedMidRunTheRunEndsInAFatalError) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& out)> change;
    int status;
  };
  const Case cases[] = {
      {"the page's directory removed", [](const fs::path& out) { fs::remove_all(out); }, 76},
      {"the new page deleted",
       [](const fs::path& out) {
         for (const auto& entry : fs::directory_iterator(out)) fs::remove(entry.path());
       },
       53},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    fs::create_directory(dir / "out");
    WriteRunFiles(dir.path(), "out/nodes.html", GeneratedNodelist(kNodesOfSeveralWrites));
    PosixFileSystem posix;
    ActingFileSystem files(posix);
    files.AfterWrite(kChangeAfterWrite, [&] { c.change(dir / "out"); });
    InProcessRun run(files);
    RunIn(dir.path(), run);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.keyboard.waits.size(), 1u) << "no fatal-error report";
    EXPECT_FALSE(fs::exists(dir / "out" / "nodes.html"))
        << "a page was put in place of the one removed";
  }
}

}  // namespace
}  // namespace tabulon::testing
