// Disk full: a page on a file system too small for it, and a page in memory at every
// fill level. The run ends with 61 at the first line that does not fit, and the old
// page and every other file are as they were. A page linked to a device is refused.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "faults/fault_world.h"
#include "platform/posix_file_system.h"
#include "support/acting_file_system.h"
#include "support/memory_file_system.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

TEST(DiskFull, ProgramWithItsPageLinkedToADeviceRefusesItAndLeavesTheLink) {
  TempDir dir;
  fs::create_symlink("/dev/full", dir / "full.html");
  WriteRunFiles(dir.path(), "full.html", GeneratedNodelist(3));
  PtyOptions options;
  options.directory = dir.path();
  options.arguments = {"tabulon.cfg"};
  PtyRun run(options);
  ASSERT_TRUE(run.WaitForOutput("Path/File access error")) << run.Output();
  ASSERT_TRUE(run.WaitUntilWaitingForKey());
  run.Press("x");
  EXPECT_EQ(run.Wait(), 75);
  EXPECT_NE(run.Output().find("Error number 75"), std::string::npos) << run.Output();
  EXPECT_EQ(fs::read_symlink(dir / "full.html"), "/dev/full");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// Status of a child that could not mount its tmpfs.
constexpr int kNotMounted = -1000;

// Runs the conversion in a child with its own mount table, in which a tmpfs of
// `size` lies on dir/small, holding `old_page` as nodes.html; the page is
// dir/small/nodes.html. The child sends back the names in dir/small and the page's
// bytes afterwards. The mount vanishes with the child.
ChildRun RunOnTinyFileSystem(const fs::path& dir, const std::string& size,
                             const std::string& old_page) {
  fs::create_directory(dir / "small");
  return InChild([&]() -> ChildRun {
    const std::string options = "size=" + size;
    if (unshare(CLONE_NEWNS) != 0 ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tabulon-test", (dir / "small").c_str(), "tmpfs", 0, options.c_str()) != 0)
      return {kNotMounted, std::strerror(errno)};
    WriteFile(dir / "small" / "nodes.html", old_page);
    PosixFileSystem files;
    InProcessRun run(files);
    RunIn(dir, run);
    std::string names;
    for (const auto& entry : fs::directory_iterator(dir / "small"))
      names += entry.path().filename().string() + "\n";
    return {run.status, names + ReadFile(dir / "small" / "nodes.html")};
  });
}

TEST(DiskFull, PageOnATinyFileSystemEndsWith61AndLeavesTheOldPage) {
  const std::string nodelist = GeneratedNodelist(150);
  ASSERT_GT(UndisturbedPage(nodelist).size(), 3 * 4096u);
  const std::string old_page = "<p>the page of an earlier run</p>\r\n";

  TempDir dir;
  WriteRunFiles(dir.path(), "small/nodes.html", nodelist);
  const ChildRun run = RunOnTinyFileSystem(dir.path(), "8k", old_page);
  if (run.status == kNotMounted)
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root and mount namespaces): "
                 << run.text;

  EXPECT_EQ(run.status, 61) << run.text;
  EXPECT_EQ(run.text, "nodes.html\n" + old_page) << "the old page alone, whole";
}

TEST(DiskFull, AtEveryFillLevelTheRunEndsWith61AndChangesNoFile) {
  const std::string configuration = "Corvale Net\r\nnodelist\r\nnodes.html\r\n";
  const std::string nodelist = GeneratedNodelist(6);
  const std::string old_page = "<p>old</p>\r\n";
  const auto populate = [&](MemoryFileSystem& files, bool with_old_page) {
    files.AddFile("tabulon.cfg", configuration);
    files.AddFile("header.txt", kFaultHeader);
    files.AddFile("footer.txt", kFaultFooter);
    files.AddFile("nodelist.233", nodelist);
    if (with_old_page) files.AddFile("nodes.html", old_page);
  };
  const auto tree = [](const MemoryFileSystem& files) {
    std::vector<std::pair<std::string, std::optional<std::string>>> entries;
    for (const std::string& name : files.Names()) entries.emplace_back(name, files.Contents(name));
    return entries;
  };
  MemoryFileSystem roomy;
  populate(roomy, false);
  const std::size_t inputs = roomy.Contents("tabulon.cfg")->size() + kFaultHeader.size() +
                             kFaultFooter.size() + nodelist.size();
  InProcessRun first(roomy);
  RunIn(fs::current_path(), first);
  ASSERT_EQ(first.status, 0);
  const std::string complete = *roomy.Contents("nodes.html");

  for (const bool with_old_page : {false, true}) {
    // The old page stays until the new one is complete, so both need room at once.
    const std::size_t held = inputs + (with_old_page ? old_page.size() : 0);
    for (std::size_t room = 0; room <= complete.size(); ++room) {
      SCOPED_TRACE("room for " + std::to_string(room) + " bytes of the page" +
                   (with_old_page ? ", old page" : ""));
      MemoryFileSystem files;
      populate(files, with_old_page);
      const auto before = tree(files);
      files.SetCapacity(held + room);
      InProcessRun run(files);
      RunIn(fs::current_path(), run);
      EXPECT_EQ(files.OpenHandles(), 0);
      if (room == complete.size()) {
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(files.Contents("nodes.html"), complete);
        EXPECT_EQ(files.Names().size(), before.size() + (with_old_page ? 0 : 1));
      } else {
        EXPECT_EQ(run.status, 61);
        EXPECT_EQ(tree(files), before);
      }
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace tabulon::testing
