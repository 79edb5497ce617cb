// The benchmark's 40,000-line list converted by the built program: the page holds
// exactly the rows the generator says the list yields, byte for byte in size.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "nodelist_generator.h"
#include "render/page_layout.h"
#include "support/temp_dir.h"

namespace tabulon::bench {
namespace {

using tabulon::testing::ReadFile;
using tabulon::testing::TempDir;
using tabulon::testing::WriteFile;

constexpr std::string_view kHeader = "<html><body>\r\n";
constexpr std::string_view kFooter = "</body></html>\r\n";
// Note rows also open with "<TR><TD colspan=5", so the align attribute is what tells the credit
// line from a row.
constexpr std::string_view kCreditStart = "<TR><TD colspan=5 align=\"right\">";

// The page's lines, each with its CR LF.
std::vector<std::string_view> Lines(std::string_view page) {
  // The views point into the caller's page, so that string must outlive the result.
  std::vector<std::string_view> lines;
  while (!page.empty()) {
    const auto end = page.find("\r\n");
    // A tail with no CR LF still becomes a line, so no byte is lost: "a\r\nb" gives pieces of 3
    // and 1 bytes.
    const auto size = end == std::string_view::npos ? page.size() : end + 2;
    lines.push_back(page.substr(0, size));
    page.remove_prefix(size);
  }
  return lines;
}

TEST(BenchPage, GeneratedListGivesItsRowsAndNothingElse) {
  TempDir dir;
  std::string list;
  const NodelistTally tally =
      GenerateNodelist(40000, kBenchSeed, [&list](std::string_view piece) { list.append(piece); });
  ASSERT_EQ(tally.lines, 40000);
  ASSERT_EQ(tally.bytes, static_cast<std::int64_t>(list.size()));
  ASSERT_EQ(list.back(), '\x1a');
  WriteFile(dir / "benchnet.233", list);
  // The second line names the list without the ".233" its file carries.
  WriteFile(dir / "bench.cfg", "Benchnet\r\nbenchnet\r\npage.html\r\n");
  WriteFile(dir / "header.txt", kHeader);
  WriteFile(dir / "footer.txt", kFooter);

  // Input comes from /dev/null so that a wait for a key cannot hang the test, and screen.txt keeps
  // both output streams for the failure message.
  const std::string command = "cd '" + dir.path().string() +
                              "' && '" TABULON_PROGRAM "' bench.cfg >screen.txt 2>&1 </dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(dir / "screen.txt");

  const std::string page = ReadFile(dir / "page.html");
  const std::vector<std::string_view> lines = Lines(page);
  // header, table opening, column heads, the rows, credit, "</table>", date, footer
  ASSERT_EQ(static_cast<std::int64_t>(lines.size()), tally.rows + 7);
  EXPECT_EQ(lines[0], kHeader);
  EXPECT_EQ(lines.end()[-1], kFooter);
  EXPECT_EQ(lines.end()[-3], "</table>\r\n");
  ASSERT_TRUE(lines.end()[-4].starts_with(kCreditStart)) << lines.end()[-4];
  EXPECT_EQ(lines.end()[-4].size(), 130 + kCreditLinkHost.size() + 2);

  std::int64_t row_bytes = 0;
  // Three lines stand above the rows and four below. Adding 4 to i, not taking it from the
  // unsigned size, rules out wrapping below zero.
  for (std::size_t i = 3; i + 4 < lines.size(); ++i) {
    const std::string_view row = lines[i];
    ASSERT_TRUE(row.starts_with("<tr><td>") || row.starts_with("<TR><TD colspan=5><center> "))
        << "line " << i + 1 << ": " << row;
    row_bytes += static_cast<std::int64_t>(row.size());
  }
  EXPECT_EQ(row_bytes, tally.row_bytes);
  // The fixed lines are summed in page order, CR LF included: "</table>" is the 10. The date line
  // is checked only here, through its 47 bytes.
  EXPECT_EQ(static_cast<std::int64_t>(page.size()),
            static_cast<std::int64_t>(kHeader.size() + 56 + 104 + 130 + kCreditLinkHost.size() + 2 +
                                      10 + 47 + kFooter.size()) +
                tally.row_bytes);
}

}  // namespace
}  // namespace tabulon::bench
