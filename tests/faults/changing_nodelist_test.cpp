// A nodelist that another program cuts short or extends while the run reads it: the
// reader reads what the file holds at each read, never crashes, and a page put in
// place holds the rows of exactly the lines it read.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "faults/acting_file_system.h"
#include "faults/fault_world.h"
#include "files/output_page.h"
#include "platform/posix_file_system.h"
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
  files.AfterWrite(kChangeAfterWrite, [&] { change(dir / "nodelist.233"); });
  InProcessRun run(files);
  RunIn(dir.path(), run);
  EXPECT_GT(files.writes(), kChangeAfterWrite);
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

std::string MoreNodes(int from, int count) {
  std::string lines;
  for (int node = from; node < from + count; ++node) {
    const std::string number = std::to_string(node);
    lines += "," + number + ",Late_BBS_" + number + ",Some_Town,Late_Op,1-555-" + number +
             ",9600,CM\r\n";
  }
  return lines;
}

TEST(ChangingNodelist, ThePageHoldsTheRowsOfWhatTheFileHeldWhenItWasRead) {
  const std::string plain = GeneratedNodelist(kNodes);
  const std::string marked = GeneratedNodelist(kNodes, true);
  const std::size_t half = EndOfLine(plain, kNodes / 2);
  const std::string late = MoreNodes(kNodes + 1, 100);
  struct Case {
    const char* what;
    std::string nodelist;
    std::function<void(const fs::path&)> change;
    std::string read;  // the nodelist as the run should have read it
  };
  const Case cases[] = {
      {"cut at a line end far ahead", plain, [&](const fs::path& p) { fs::resize_file(p, half); },
       plain.substr(0, half)},
      {"grown at its end", plain, [&](const fs::path& p) { Append(p, late); }, plain + late},
      {"grown behind its 0x1A", marked, [&](const fs::path& p) { Append(p, late); }, marked},
      {"replaced by another file", plain,
       [&](const fs::path& p) {
         WriteFile(p.parent_path() / "other", late);
         fs::rename(p.parent_path() / "other", p);
       },
       plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChangedRun run = RunWhileChanging(c.nodelist, c.change);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.page == UndisturbedPage(c.read))
        << "the page differs from the page of what the file held";
  }
}

TEST(ChangingNodelist, CutBehindTheReaderTheRunEndsWithTheRowsOfTheLinesItHadRead) {
  const std::string nodelist = GeneratedNodelist(kNodes);
  const ChangedRun run =
      RunWhileChanging(nodelist, [](const fs::path& p) { fs::resize_file(p, 0); });

  // The page of the whole list, taken apart: header and table opening, one row per
  // node line, table end and footer.
  const std::string complete = UndisturbedPage(nodelist);
  const std::size_t rows_start = EndOfLine(complete, 5);
  const std::size_t rows_end = EndOfLine(complete, 5 + 3 + kNodes);
  const std::string_view front = std::string_view(complete).substr(0, rows_start);
  const std::string_view back = std::string_view(complete).substr(rows_end);

  // A line cut in its telephone field or before fails with 6, and leaves no page and
  // nothing of it; cut later, it still holds the five fields of its row.
  ASSERT_TRUE(run.status == 0 || run.status == 6) << run.status;
  if (run.status == 6) {
    EXPECT_EQ(run.page, "");
    EXPECT_EQ(run.entries, 4) << "the configuration, the templates and the nodelist alone";
    return;
  }
  ASSERT_TRUE(run.page.starts_with(front));
  std::string_view rows = std::string_view(run.page).substr(front.size());
  ASSERT_TRUE(rows.ends_with(back)) << "a complete run lacks the table end or the footer";
  rows.remove_suffix(back.size());
  EXPECT_GE(rows.size(), kPageBufferSize - rows_start) << "the rows of the first write";
  EXPECT_LT(rows.size(), rows_end - rows_start) << "rows of lines cut away reached the page";
  EXPECT_EQ(rows, std::string_view(complete).substr(rows_start, rows.size()));
  EXPECT_TRUE(EndsWithWholeLine(rows));
}

}  // namespace
}  // namespace tabulon::testing
