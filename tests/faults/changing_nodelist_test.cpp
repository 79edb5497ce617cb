// A nodelist that another program cuts short, extends, writes over in place or replaces
// under its name while the run reads it: the reader never crashes and the run ends with
// 80, leaving no page.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "faults/fault_world.h"
#include "files/output_page.h"
#include "platform/posix_file_system.h"
#include "support/acting_file_system.h"
#include "support/temp_dir.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

// A page of many of the writer's buffers, from a list far longer than the reader's
// read-ahead: the reader is near the start when the file changes.
constexpr int kNodes = 40000;
// The page's first write: its first full buffer, some 2,500 rows in.
constexpr int kChangeAfterWrite = 1;

struct ChangedRun {
  int status = -1;
  std::string page;  // empty when there is none
  int entries = 0;   // in the run's folder afterwards
};

// Runs on `nodelist` and calls `change` with the nodelist's path right after the
// page's first write.
ChangedRun RunWhileChanging(std::string_view nodelist,
                            const std::function<void(const fs::path&)>& change) {
  TempDir dir;
  WriteRunFiles(dir.path(), "nodes.html", nodelist);
  PosixFileSystem posix;
  ActingFileSystem files(posix);
  bool changed = false;
  files.AfterWrite(kChangeAfterWrite, [&] {
    change(dir / "nodelist.233");
    changed = true;
  });
  InProcessRun run(files);
  RunIn(dir.path(), run);
  EXPECT_TRUE(changed) << "the run ended before the list was changed";
  const auto listing = fs::directory_iterator(dir.path());
  const int entries = static_cast<int>(std::distance(fs::begin(listing), fs::end(listing)));
  return {run.status, fs::exists(dir / "nodes.html") ? ReadFile(dir / "nodes.html") : "", entries};
}

// The offset just past the line end of line `lines` (counted from 1).
std::size_t EndOfLine(std::string_view text, int lines) {
  std::size_t end = 0;
  for (int i = 0; i < lines; ++i) end = text.find("\r\n", end) + 2;
  return end;
}

void Append(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes `bytes` over the file at `offset`, its size kept, and puts its modification
// time back, as dd conv=notrunc and touch -r would: only the change time tells.
void WriteOverKeepingTime(const fs::path& path, std::size_t offset, std::string_view bytes) {
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct stat after;
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

std::string MoreNodes(int from, int count) {
  std::string lines;
  for (int node = from; node < from + count; ++node) {
    const std::string number = std::to_string(node);
    lines += "," + number + ",Late_BBS_" + number + ",Some_Town,Late_Op,1-555-" + number +
             ",9600,CM\r\n";
  }
  return lines;
}

TEST(ChangingNodelist, AListChangedWhileReadIsRefused) {
  const std::string plain = GeneratedNodelist(kNodes);
  const std::string marked = GeneratedNodelist(kNodes, true);
  const std::size_t half = EndOfLine(plain, kNodes / 2);
  const std::string late = MoreNodes(kNodes + 1, 100);
  struct Case {
    const char* what;
    std::string nodelist;
    std::function<void(const fs::path&)> change;
    int status;
  };
  const Case cases[] = {
      {"cut at a line end far ahead", plain, [&](const fs::path& p) { fs::resize_file(p, half); },
       80},
      {"cut to nothing", plain, [&](const fs::path& p) { fs::resize_file(p, 0); }, 80},
      {"grown at its end", plain, [&](const fs::path& p) { Append(p, late); }, 80},
      {"grown behind its 0x1A", marked, [&](const fs::path& p) { Append(p, late); }, 80},
      {"replaced by another file", plain,
       [&](const fs::path& p) {
         WriteFile(p.parent_path() / "other", late);
         fs::rename(p.parent_path() / "other", p);
       },
       80},
      {"written over far ahead, its size and time kept", plain,
       [&](const fs::path& p) {
         WriteOverKeepingTime(p, plain.find("Node_BBS_", half), "Mixed_BS_");
       },
       80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChangedRun run = RunWhileChanging(c.nodelist, c.change);
    EXPECT_EQ(run.status, c.status);
    if (c.status == 0) {
      EXPECT_TRUE(run.page == UndisturbedPage(c.nodelist))
          << "the page differs from the page of the file as it was opened";
    } else {
      EXPECT_EQ(run.page, "");
      EXPECT_EQ(run.entries, 4) << "the configuration, the templates and the nodelist alone";
    }
  }
}

}  // namespace
}  // namespace tabulon::testing
