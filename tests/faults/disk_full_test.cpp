// Disk full: a page on a device that refuses every byte, a page on a file system too
// small for it, and a page in memory at every fill level. The run ends with 61 at the
// first line that does not fit, and the page holds only the whole lines before it.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "faults/acting_file_system.h"
#include "faults/fault_world.h"
#include "platform/memory_file_system.h"
#include "platform/posix_file_system.h"
#include "support/pty_harness.h"
#include "support/temp_dir.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

TEST(DiskFull, PageOnDevFullEndsWith61AtTheFirstWrite) {
  TempDir dir;
  fs::create_symlink("/dev/full", dir / "full.html");
  WriteRunFiles(dir.path(), "full.html", GeneratedNodelist(3));
  PosixFileSystem posix;
  ActingFileSystem files(posix);
  InProcessRun run;
  RunIn(dir.path(), files, run);

  EXPECT_EQ(run.status, 61);
  EXPECT_EQ(files.writes(), 1) << "the run goes on after the device refused the first header line";
  EXPECT_EQ(run.screen.RowText(2).substr(0, 15), "Error number 61");
  EXPECT_EQ(run.screen.RowText(3).substr(0, 22), " Meaning:  \"Disk full\"");
  EXPECT_TRUE(fs::is_symlink(dir / "full.html")) << "the device was taken for an old page and deleted";
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST(DiskFull, ProgramWithItsPageOnDevFullReportsDiskFullAndExits61) {
  TempDir dir;
  fs::create_symlink("/dev/full", dir / "full.html");
  WriteRunFiles(dir.path(), "full.html", GeneratedNodelist(3));
  PtyOptions options;
  options.directory = dir.path();
  options.arguments = {"tabulon.cfg"};
  PtyRun run(options);
  ASSERT_TRUE(run.WaitForOutput("Disk full")) << run.Output();
  ASSERT_TRUE(run.WaitUntilWaitingForKey());
  run.Press("x");
  EXPECT_EQ(run.Wait(), 61);
  EXPECT_NE(run.Output().find("Error number 61"), std::string::npos) << run.Output();
}

// Status of a child that could not mount its tmpfs.
constexpr int kNotMounted = -1000;

// Runs the conversion in a child with its own mount table, in which a tmpfs of
// `size` lies on dir/small; the page is dir/small/nodes.html. The mount vanishes
// with the child.
ChildRun RunOnTinyFileSystem(const fs::path& dir, const std::string& size) {
  fs::create_directory(dir / "small");
  return InChild([&]() -> ChildRun {
    const std::string options = "size=" + size;
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tabulon-test", (dir / "small").c_str(), "tmpfs", 0, options.c_str()) != 0)
      return {kNotMounted, std::strerror(errno)};
    PosixFileSystem files;
    InProcessRun run;
    RunIn(dir, files, run);
    return {run.status, ReadFile(dir / "small" / "nodes.html")};
  });
}

TEST(DiskFull, PageOnATinyFileSystemEndsWith61AndHoldsOnlyWholeLines) {
  const std::string nodelist = GeneratedNodelist(150);
  const std::string complete = UndisturbedPage(nodelist);
  ASSERT_GT(complete.size(), 3 * 4096u);

  TempDir dir;
  WriteRunFiles(dir.path(), "small/nodes.html", nodelist);
  const ChildRun run = RunOnTinyFileSystem(dir.path(), "4k");
  if (run.status == kNotMounted) GTEST_SKIP() << "cannot mount a 4 KiB tmpfs here (needs root and mount namespaces): " << run.text;

  ASSERT_EQ(run.status, 61) << run.text;
  EXPECT_FALSE(run.text.empty());
  EXPECT_LE(run.text.size(), 4096u);
  EXPECT_TRUE(EndsWithWholeLine(run.text)) << "the page ends in part of a line";
  EXPECT_EQ(complete.substr(0, run.text.size()), run.text);
  const std::size_t next_line = complete.find("\r\n", run.text.size()) + 2 - run.text.size();
  EXPECT_GT(run.text.size() + next_line, 4096u) << "a line that fitted is missing";
}

TEST(DiskFull, AtEveryFillLevelThePageIsTheLongestWholeLinePrefixThatFits) {
  const std::string configuration = "Corvale Net\r\nnodelist\r\nnodes.html\r\n";
  const std::string nodelist = GeneratedNodelist(6);
  const auto populate = [&](MemoryFileSystem& files) {
    files.AddFile("tabulon.cfg", configuration);
    files.AddFile("header.txt", kFaultHeader);
    files.AddFile("footer.txt", kFaultFooter);
    files.AddFile("nodelist.233", nodelist);
  };
  const std::size_t inputs = configuration.size() + kFaultHeader.size() + kFaultFooter.size() + nodelist.size();
  MemoryFileSystem roomy;
  populate(roomy);
  InProcessRun first;
  RunIn(fs::current_path(), roomy, first);
  ASSERT_EQ(first.status, 0);
  const std::string complete = *roomy.Contents("nodes.html");

  for (std::size_t room = 0; room <= complete.size(); ++room) {
    SCOPED_TRACE("room for " + std::to_string(room) + " bytes of the page");
    MemoryFileSystem files;
    populate(files);
    files.SetCapacity(inputs + room);
    InProcessRun run;
    RunIn(fs::current_path(), files, run);
    std::size_t fits = 0;
    for (std::size_t end = complete.find("\r\n"); end != std::string::npos && end + 2 <= room;
         end = complete.find("\r\n", end + 2))
      fits = end + 2;
    EXPECT_EQ(run.status, room == complete.size() ? 0 : 61);
    EXPECT_EQ(files.Contents("nodes.html"), complete.substr(0, fits));
    EXPECT_EQ(files.OpenHandles(), 0);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace tabulon::testing
