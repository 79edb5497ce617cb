// Renders converted pages in headless Chromium and checks, from the DOM it dumps, that a
// browser builds the table the converter wrote: one row per entry row, five cells in each
// zone, host and node row, and the escaped characters of names shown as themselves.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/page_dom.h"
#include "browser/run_program.h"
#include "support/temp_dir.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

std::optional<fs::path> FindChromium() {
  if (fs::exists("/usr/bin/chromium")) return fs::path("/usr/bin/chromium");
  const char* path = std::getenv("PATH");
  for (std::string_view rest = path != nullptr ? path : ""; !rest.empty();) {
    const std::size_t colon = std::min(rest.find(':'), rest.size());
    const fs::path candidate = fs::path(rest.substr(0, colon)) / "chromium";
    if (!rest.substr(0, colon).empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    rest.remove_prefix(std::min(colon + 1, rest.size()));
  }
  return std::nullopt;
}

void CopyExampleTemplates(const fs::path& to) {
  for (const char* name : {"header.txt", "footer.txt"}) {
    fs::copy_file(fs::path(TABULON_EXAMPLE) / name, to / name);
  }
}

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium_ = FindChromium();
    if (chromium_) return;
    if (std::getenv("CI") != nullptr) {
      FAIL() << "Chromium is missing at /usr/bin/chromium; tests/setup.sh installs Debian's "
                "chromium package, and in CI the browser check must run";
    }
    GTEST_SKIP() << "Chromium not found (/usr/bin/chromium or chromium on PATH): the browser "
                    "check is skipped; install Debian's chromium package to run it";
  }

  // Runs the converter in the scratch folder, which must end in a complete run, and
  // returns the page's bytes.
  std::string Convert(const std::string& config) {
    const int status = RunProgram(
        {{TABULON_PROGRAM, config}, dir_.path(), dir_ / "screen.log", dir_ / "screen.err"});
    EXPECT_EQ(status, 0) << "the converter's screen output:\n" << ReadFile(dir_ / "screen.log");
    return ReadFile(dir_ / "nodes.html");
  }

  // Loads the page in headless Chromium and returns the DOM it dumps.
  std::string DumpDom(const fs::path& page) {
    std::vector<std::string> argv = {chromium_->string(),
                                     "--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + (dir_ / "chromium-profile").string()};
    if (geteuid() == 0) argv.push_back("--no-sandbox");
    argv.push_back("--dump-dom");
    argv.push_back("file://" + page.string());
    const int status = RunProgram({argv, dir_.path(), dir_ / "dom.html", dir_ / "chromium.err"});
    EXPECT_EQ(status, 0) << "Chromium said:\n" << ReadFile(dir_ / "chromium.err");
    return ReadFile(dir_ / "dom.html");
  }

  // The DOM rows of the page, after checking them against the page's entry rows.
  std::vector<DomRow> ExpectTableAsWritten(const std::vector<WrittenRow>& written) {
    const std::string dom = DumpDom(dir_ / "nodes.html");
    std::vector<DomRow> rows = TableRowsOfDom(dom);
    for (const std::string& difference : TableDifferences(rows, written)) {
      ADD_FAILURE() << difference;
    }
    return rows;
  }

  TempDir dir_;
  std::optional<fs::path> chromium_;
};

const DomRow* RowNumbered(const std::vector<DomRow>& rows, std::string_view number) {
  for (const DomRow& row : rows) {
    if (row.cells.size() == 5 && row.cells[0].text == number) return &row;
  }
  return nullptr;
}

TEST_F(BrowserTest, ExamplePage) {
  for (const char* name : {"nodelist.358", "example.cfg"}) {
    fs::copy_file(fs::path(TABULON_EXAMPLE) / name, dir_ / name);
  }
  CopyExampleTemplates(dir_.path());
  const std::string page = Convert("example.cfg");
  const std::vector<WrittenRow> written = EntryRowsOfPage(page);
  // The example nodelist: 4 ";A " comments with text, 3 zones, 3 hosts, 9 plain nodes.
  ASSERT_EQ(written.size(), 19u);
  const std::vector<DomRow> rows = ExpectTableAsWritten(written);

  struct Shown {
    std::string_view number;
    std::size_t cell;  // 0-based
    std::string_view text;
  };
  const Shown kNames[] = {
      {"7:701/1", 1, "Ham & Eggs BBS"},    {"7:701/2", 1, "The \"Quiet\" Corner"},
      {"7:701/6", 1, "Lamps <&> Ladders"}, {"8:801/1", 1, "Stone & Chisel"},
      {"Zone 7", 2, "Ada Marsh"},          {"9:9/11", 3, "Far Point"},
  };
  for (const Shown& name : kNames) {
    const DomRow* row = RowNumbered(rows, name.number);
    ASSERT_NE(row, nullptr) << name.number;
    EXPECT_EQ(row->cells[name.cell].text, name.text) << name.number;
  }
  bool comment_shown = false;
  for (const DomRow& row : rows) {
    comment_shown |= row.cells.size() == 1 &&
                     row.cells[0].text ==
                         " Zone 8 is run from Quarry Hill; questions to its coordinator & hosts.";
  }
  EXPECT_TRUE(comment_shown);
}

TEST_F(BrowserTest, RealNodelistPage) {
  const fs::path list = fs::path(TABULON_SHARED_NODELISTS) / "tqwnet-2026-233" / "tqwnet.233";
  if (!fs::exists(list)) GTEST_SKIP() << "real nodelists not found at " << list.parent_path();
  fs::copy_file(list, dir_ / "tqwnet.233");
  CopyExampleTemplates(dir_.path());
  // The configuration must not match "tqwnet.*" itself, or it may be found as the nodelist.
  WriteFile(dir_ / "convert.cfg", "tqwNet\r\ntqwnet\r\nnodes.html\r\n");
  const std::string page = Convert("convert.cfg");
  const std::vector<WrittenRow> written = EntryRowsOfPage(page);
  // 2 ";A " comments with text, 1 zone, 3 hosts and 152 plain nodes; hubs, private
  // nodes, the region and the other comments give no row.
  ASSERT_EQ(written.size(), 158u);
  const std::vector<DomRow> rows = ExpectTableAsWritten(written);
  for (const std::string_view name : {"Shipwrecks & Shibboleths", "Air & Wave BBS"}) {
    const bool shown = std::any_of(rows.begin(), rows.end(), [&](const DomRow& row) {
      return row.cells.size() == 5 && row.cells[1].text == name;
    });
    EXPECT_TRUE(shown) << name;
  }
}

// The comparison must see what a browser makes of a broken row: markup that was not
// escaped, an "&" that was not escaped and so starts a reference, a cell too many.
TEST_F(BrowserTest, CheckSeesBrokenRows) {
  const std::string page =
      "<!DOCTYPE html>\r\n<html><head><title>t</title></head><body>\r\n"
      "<Table bordercolor=\"00ffff\" align=\"center\" border=\"1\">\r\n"
      "<tr><th>Node Number</th><th>BBS Name</th><th>SysOp Name</th><th>Location</th>"
      "<th>Data Number</th></tr>\r\n"
      "<tr><td>1:1/1</td><td>a <b>bold</b> name</td><td>x</td><td>y</td><td>z</td></tr>\r\n"
      "<tr><td>1:1/2</td><td>Ham &copy; Eggs</td><td>x</td><td>y</td><td>z</td></tr>\r\n"
      "<tr><td>1:1/3</td><td>one</td><td>too</td><td>many</td><td>cells</td><td>!</td></tr>\r\n"
      "<TR><TD colspan=5 align=\"right\">Tabulon (Version 2.0) Written by</TR></TD>\r\n"
      "</table>\r\n</body></html>\r\n";
  WriteFile(dir_ / "nodes.html", page);
  const std::vector<std::string> found =
      TableDifferences(TableRowsOfDom(DumpDom(dir_ / "nodes.html")), EntryRowsOfPage(page));
  ASSERT_EQ(found.size(), 3u) << ::testing::PrintToString(found);
  EXPECT_NE(found[0].find("entry row 1: cell 2"), std::string::npos) << found[0];
  EXPECT_NE(found[1].find("entry row 2: cell 2"), std::string::npos) << found[1];
  EXPECT_NE(found[2].find("entry row 3: 6 cells"), std::string::npos) << found[2];
}

}  // namespace
}  // namespace tabulon::testing

// ctest counts a run in which every selected test was skipped as skipped (status 77).
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  if (result == 0 && unit.skipped_test_count() > 0 && unit.successful_test_count() == 0) return 77;
  return result;
}
