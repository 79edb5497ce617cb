// Whole runs on an in-memory disk: a small invented nodelist against its expected
// page, and the real nodelists converted completely with one row per entry.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/fake_platform.h"
#include "support/in_process_run.h"
#include "support/nodelist_checksum.h"
#include "support/temp_dir.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;

// Runs whole conversions on an in-memory disk and compares the resulting page with a stored one,
// with a row count taken straight from the nodelist, or with the page of another run. A test adds
// its input files to a new Conversion, calls Convert once they are in place, then reads status and
// page. SplitLines and GivesARow count entries without the converter's help, and WithLfEnds makes
// the LF copies. The two tests on real nodelists skip themselves when their folder is not there.
const fs::path kRows = fs::path(TABULON_FIXTURES) / "rows";

struct Conversion : FakePlatform {
  MemoryFileSystem& files = memory;
  std::string page;
  // Starts at -1 so that a test reading it before Convert cannot mistake it for the 0 of a
  // complete run.
  int status = -1;

  void Convert(std::string_view argument) {
    status = testing::ConvertOnScreen(*this, argument);
    // The page is looked up under this one name, so each configuration used here has to name
    // PAGE.HTM. The placeholder makes a missing page fail a comparison with readable text.
    page = files.Contents("PAGE.HTM").value_or("<no page>");
  }
};

// Cuts at CR LF alone; a lone LF stays inside its line. Bytes after the last CR LF form one more
// line, but a text that ends in CR LF gets no empty one: "a\r\nb" and "a\r\nb\r\n" both give "a"
// and "b".
std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = bytes.find("\r\n", at)) != std::string_view::npos; at = end + 2)
    lines.emplace_back(bytes.substr(at, end - at));
  if (at < bytes.size()) lines.emplace_back(bytes.substr(at));
  return lines;
}

TEST(PageGolden, SmallNodelistGivesTheExpectedPage) {
  Conversion run;
  for (const char* name : {"ROWS.CFG", "NODELIST.061", "header.txt", "footer.txt"})
    run.files.AddFile(name, ReadFile(kRows / name));
  // Lower case on purpose: the file was added as ROWS.CFG, and the run still has to find it.
  run.Convert("rows.cfg");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.page, ReadFile(kRows / "expected.htm"));
}

TEST(PageGolden, AFailingLineLeavesTheOldPageAndEveryFileAsTheyWere) {
  Conversion run;
  for (const char* name : {"ROWS.CFG", "header.txt", "footer.txt"})
    run.files.AddFile(name, ReadFile(kRows / name));
  run.files.AddFile("PAGE.HTM", "<p>the page of the last run</p>\r\n");
  run.files.AddFile("NODELIST.061",
                    ";A One\r\n"
                    "Zone,7,Z,P,S,1-555,9600\r\n"
                    ",1,Ham_&_Eggs,Here,Sam,1-555-555-0001\r\n"
                    ",2,Never,Shown,At,All,\r\n");
  // Names and contents are both recorded, so a leftover extra file or a changed input fails the
  // comparison just as a replaced page does.
  std::vector<std::pair<std::string, std::optional<std::string>>> before;
  for (const std::string& name : run.files.Names())
    before.emplace_back(name, run.files.Contents(name));
  run.Convert("ROWS.CFG");
  EXPECT_EQ(run.status, 6);
  std::vector<std::pair<std::string, std::optional<std::string>>> after;
  for (const std::string& name : run.files.Names())
    after.emplace_back(name, run.files.Contents(name));
  EXPECT_EQ(after, before) << "the old page, the inputs and nothing else";
}

// A line's kind by its start, the way a reader of the list would tell it.
bool GivesARow(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  while (!line.empty() && line.front() == ' ') line.erase(0, 1);
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which bytes above 127 have where char is signed.
  for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Region lines and other comments count nothing. Trailing blanks are already gone, so a bare ";A
  // " has become ";a" and gives no row. A line counts once at most, so the comparison with the
  // page needs lists without a node line that also writes a zone row.
  return line.starts_with("zone,") || line.starts_with("host,") || line.starts_with(",") ||
         line.starts_with(";a ");
}

TEST(PageGolden, RealNodelistsConvertWithOneRowPerEntry) {
  const fs::path folder = TABULON_SHARED_NODELISTS;
  if (!fs::is_directory(folder)) GTEST_SKIP() << "real nodelists not found at " << folder;
  int lists = 0;
  for (const auto& dir : fs::directory_iterator(folder)) {
    if (!dir.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(dir.path())) {
      const std::string name = file.path().filename().string();
      if (!name.starts_with("tqwnet.")) continue;
      ++lists;
      SCOPED_TRACE(name);
      const std::string bytes = ReadFile(file.path());
      // The expected count ends at the first 0x1A byte, the DOS end-of-file mark, while the run
      // gets the full bytes and has to stop there by itself. Without such a byte, find gives npos
      // and substr keeps everything.
      const std::string data = bytes.substr(0, bytes.find('\x1a'));
      int entries = 0;
      for (const std::string& line : SplitLines(data)) entries += GivesARow(line);

      // A new disk for each list, so that the search for tqwnet has one file to match.
      Conversion run;
      run.files.AddFile("REAL.CFG", "Real\r\ntqwnet\r\nPAGE.HTM\r\n");
      run.files.AddFile("header.txt", "<body>\r\n");
      run.files.AddFile("footer.txt", "</body>\r\n");
      run.files.AddFile(name, bytes);
      run.Convert("REAL.CFG");
      EXPECT_EQ(run.status, 0);

      const std::vector<std::string> page = SplitLines(run.page);
      // Stops here on a short page, because the unsigned subtractions below would wrap. Seven is
      // the three lines before the rows plus the four after them.
      ASSERT_GE(page.size(), 7u);
      EXPECT_EQ(page.back(), "</body>");
      EXPECT_EQ(page[page.size() - 3], "</table>");
      EXPECT_TRUE(page[page.size() - 4].starts_with("<TR><TD colspan=5 align=\"right\">"));
      int rows = 0;
      // Rows lie between three opening and four closing lines: a page of 20 lines has them at
      // indexes 3 to 15, which is 13 rows.
      for (std::size_t i = 3; i + 4 < page.size(); ++i) {
        const std::string& row = page[i];
        EXPECT_TRUE(row.starts_with("<tr><td>") || row.starts_with("<TR><TD colspan=5><center> "))
            << row;
        ++rows;
      }
      // Keeps the next check from passing on 0 == 0.
      EXPECT_GT(rows, 10);
      EXPECT_EQ(rows, entries);
    }
  }
  // Fails when the folder exists but its lists were not found, a case in which the loop would have
  // checked nothing.
  EXPECT_EQ(lists, 2);
}

// A text with each CR LF turned into an LF alone, as a Linux tool converts it.
std::string WithLfEnds(std::string_view bytes) {
  std::string out;
  // Drops a CR only when an LF follows, so "a\rb\r\n" becomes "a\rb\n". The length test comes
  // before the look at the next byte, which keeps a CR at the very end from reading past the view.
  for (std::size_t at = 0; at < bytes.size(); ++at)
    if (!(bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n'))
      out.push_back(bytes[at]);
  return out;
}

// An LF-only copy still carries the checksum of the list as distributed, with CR LF
// line ends, and gives the original's page; stamped again with the checksum of its own
// bytes it passes too, and the page differs in that number alone.
TEST(PageGolden, LfOnlyCopiesOfTheRealNodelistsGiveTheOriginalsPage) {
  const fs::path folder = TABULON_SHARED_NODELISTS;
  if (!fs::is_directory(folder)) GTEST_SKIP() << "real nodelists not found at " << folder;
  int lists = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || !name.starts_with("tqwnet.")) continue;
    ++lists;
    SCOPED_TRACE(name);
    const std::string bytes = ReadFile(entry.path());
    // Without a CR LF in the list, the LF copy would equal the original and the test would prove
    // nothing.
    ASSERT_NE(bytes.find("\r\n"), std::string::npos);
    // Indexed by the bool lf: 0 holds the original's result, 1 that of the restamped LF copy.
    std::string pages[2];
    std::string stated[2];
    std::string unstamped_page;
    for (const bool lf : {false, true}) {
      const std::string list = lf ? testing::WithChecksum(WithLfEnds(bytes)) : bytes;
      stated[lf] = list.substr(0, list.find_first_of("\r\n"));
      // The checksum is the last word of the first line, so everything up to the last space goes.
      stated[lf] = stated[lf].substr(stated[lf].rfind(' ') + 1);
      if (lf) {
        Conversion unstamped;
        unstamped.files.AddFile("REAL.CFG", "Real\r\ntqwnet\r\nPAGE.HTM\r\n");
        unstamped.files.AddFile("header.txt", "<html>\r\n<body>\r\n");
        unstamped.files.AddFile("footer.txt", "</body>\r\n</html>\r\n");
        // Only the list changes its line ends in this run; configuration and templates keep CR LF,
        // so a difference from pages[0] can come from the list alone.
        unstamped.files.AddFile(name, WithLfEnds(bytes));
        unstamped.Convert("REAL.CFG");
        EXPECT_EQ(unstamped.status, 0) << "an LF copy with the original's checksum";
        unstamped_page = unstamped.page;
      }
      Conversion run;
      const auto ends = [lf](std::string_view text) {
        return lf ? WithLfEnds(text) : std::string(text);
      };
      run.files.AddFile("REAL.CFG", ends("Real\r\ntqwnet\r\nPAGE.HTM\r\n"));
      run.files.AddFile("header.txt", ends("<html>\r\n<body>\r\n"));
      run.files.AddFile("footer.txt", ends("</body>\r\n</html>\r\n"));
      run.files.AddFile(name, list);
      run.Convert("REAL.CFG");
      EXPECT_EQ(run.status, 0) << (lf ? "LF" : "CR LF");
      pages[lf] = run.page;
    }
    std::size_t rows = 0;
    for (std::size_t at = pages[0].find("\r\n<tr><td>"); at != std::string::npos;
         at = pages[0].find("\r\n<tr><td>", at + 1))
      ++rows;
    EXPECT_GT(rows, 10u);
    std::string expected = pages[0];
    const std::size_t number = expected.find(" : " + stated[0] + "</center>");
    ASSERT_NE(number, std::string::npos);
    // The 3 skips " : ", so just the digits are replaced, even when the two numbers differ in
    // length.
    expected.replace(number + 3, stated[0].size(), stated[1]);
    EXPECT_EQ(pages[1], expected);
    EXPECT_EQ(unstamped_page, pages[0]);
  }
  EXPECT_EQ(lists, 2);
}

// A header of many LF-ended lines, longer than the longest line the reader takes:
// copied line by line, each with CR LF, and the run completes.
TEST(PageGolden, ALongTemplateWithLfEndsIsCopiedLineByLine) {
  std::string header;
  std::string copied;
  for (int i = 0; i < 1000; ++i) {
    const std::string line = "<p>line " + std::to_string(i) + " of a long header</p>";
    header += line + "\n";
    copied += line + "\r\n";
  }
  // The lines hold 30 bytes plus the digits of i, LF included: 30000 + 2890 = 32890, just over the
  // limit. Shortening the text or the loop can drop below it.
  ASSERT_GT(header.size(), 32766u);
  Conversion run;
  run.files.AddFile("NET.CFG", "Net\nnodes\nPAGE.HTM\n");
  run.files.AddFile("header.txt", header);
  run.files.AddFile("footer.txt", "</body>\n");
  // There is no Host line, so the node takes the zone's number as its net as well and appears as
  // 1:1/5.
  run.files.AddFile("nodes.001", "Zone,1,Z,P,S,1-1,9600\n,5,N,P,S,1-5,9600\n");
  run.Convert("NET.CFG");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.page.starts_with(copied));
  EXPECT_NE(run.page.find("<tr><td>1:1/5</td>"), std::string::npos);
  EXPECT_TRUE(run.page.ends_with("</body>\r\n"));
}

}  // namespace
}  // namespace tabulon
