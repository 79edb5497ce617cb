// The page's own lines: the table head and foot byte for byte with the date, the
// zone, host, node and comment rows built from their values, and the four escapes.
#include "render/page_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabulon {
namespace {

TEST(PageLayout, TableHeadAndFootAreTheFixedLines) {
  std::vector<std::string> lines = {std::string(kTableOpen), std::string(kColumnHeads)};
  // Starts out non-empty, and the same buffer is reused for the next line: a builder that appended
  // instead of replacing would leave this text in front and fail the comparison.
  Text out = "left from before";
  BuildCreditRow(out);
  lines.push_back(out);
  lines.emplace_back(kTableClose);
  BuildUpdatedLine(out, 1, 1, 2000);
  lines.push_back(out);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "<Table bordercolor=\"00ffff\" align=\"center\" border=\"1\">",
                       "<tr><th>Node Number</th><th>BBS Name</th><th>SysOp "
                       "Name</th><th>Location</th><th>Data Number</th></tr>",
                       "<TR><TD colspan=5 align=\"right\">Tabulon (Version 2.0) Written by <br> "
                       "<A HREF=\"http://www.corvale.example/bat/index.html\"> Corvale "
                       "Software </A>  </TR></TD>",
                       "</table>", "<P align=\"right\">last updated 01-01-2000 </P>"}));

  // The lengths of the lines, as counted independently of the texts above.
  std::vector<std::size_t> lengths;
  for (const std::string& line : lines) lengths.push_back(line.size());
  // Worked out for the last line: 17 bytes of opening tag, 13 of "last updated ", 10 of date and 5
  // of blank and closing tag make 45. The credit row's length moves with the link host constant.
  EXPECT_EQ(lengths, (std::vector<std::size_t>{54, 102, 130 + kCreditLinkHost.size(), 8, 45}));
}

TEST(PageLayout, DateIsMonthDayYearWithLeadingZeros) {
  const struct {
    // Year first here, while the builder takes month, day, year. Month and day differ in each
    // case, so swapping them would show: 2001, 3, 7 must give 03-07-2001.
    int year, month, day;
    const char* text;
  } cases[] = {
      {2001, 3, 7, "03-07-2001"}, {1999, 12, 31, "12-31-1999"}, {2026, 10, 9, "10-09-2026"}};
  Text out;
  for (const auto& c : cases) {
    BuildUpdatedLine(out, c.month, c.day, c.year);
    EXPECT_EQ(out, std::string("<P align=\"right\">last updated ") + c.text + " </P>");
  }
}

// An entry's four cells, kept as the dispatcher keeps them.
struct Cells {
  // The order is that of the page's columns, sysop before location; in a nodelist line the
  // location comes first.
  Cells(std::string_view n, std::string_view s, std::string_view l, std::string_view p)
      : name(n), sysop(s), location(l), phone(p) {}
  // Lets a Cells stand directly in a builder call. A temporary one lives until the end of the
  // whole call expression, so its texts outlast the builder's use of them.
  operator EntryCells() const { return {name, sysop, location, phone}; }
  KeptText name, sysop, location, phone;
};

TEST(PageLayout, RowsOfEachKindFromTheirValues) {
  const Cells cells("Some BBS", "John Doe", "Some City", "1-555-555-1234");
  Text out = "left from before";
  BuildZoneRow(out, "1", cells);
  EXPECT_EQ(out,
            "<tr><td>Zone 1</td><td>Some BBS</td><td>John Doe</td><td>Some "
            "City</td><td>1-555-555-1234</td></tr>");
  BuildHostRow(out, "123", cells);
  EXPECT_EQ(out,
            "<tr><td>Host 123</td><td>Some BBS</td><td>John Doe</td><td>Some "
            "City</td><td>1-555-555-1234</td></tr>");
  BuildNodeRow(out, "1", "123", "5", cells);
  EXPECT_EQ(out,
            "<tr><td>1:123/5</td><td>Some BBS</td><td>John Doe</td><td>Some "
            "City</td><td>1-555-555-1234</td></tr>");
  // Before any zone or host line.
  BuildNodeRow(out, "", "", "5", cells);
  // Empty zone and host numbers still leave their ":" and "/" in place.
  EXPECT_TRUE(out.starts_with("<tr><td>:/5</td>")) << out;
}

TEST(PageLayout, CommentRowsTakeTheLineFromItsFourthByte) {
  // The cut goes by position, not by marker: in "x;A text" the fourth byte is the blank, which
  // follows the row's own blank and gives two. A line shorter than four bytes, such as ";A",
  // leaves just the row's blank.
  const struct {
    const char* line;
    const char* row;
  } cases[] = {
      {";A Some text, with a comma",
       "<TR><TD colspan=5><center> Some text, with a comma</center></TR></TD>"},
      {";a note", "<TR><TD colspan=5><center> note</center></TR></TD>"},
      {"x;A text", "<TR><TD colspan=5><center>  text</center></TR></TD>"},
      {";A a <b> tag & \"more\"_\t\xA6",
       "<TR><TD colspan=5><center> a &lt;b&gt; tag &amp; "
       "&quot;more&quot;_\t\xA6</center></TR></TD>"},
      {";A", "<TR><TD colspan=5><center> </center></TR></TD>"},
  };
  Text out;
  for (const auto& c : cases) {
    BuildCommentRow(out, c.line);
    EXPECT_EQ(out, c.row) << c.line;
  }
}

TEST(PageLayout, EveryValueIsEscapedNumbersAsWellAsNames) {
  Text out;
  // The apostrophe stays as it is.
  BuildZoneRow(out, "<1>", Cells("Ham & Eggs", "\"Q\" Smith", "<Here>", "1-555 'x' &"));
  EXPECT_EQ(out,
            "<tr><td>Zone &lt;1&gt;</td><td>Ham &amp; Eggs</td><td>&quot;Q&quot; "
            "Smith</td><td>&lt;Here&gt;</td><td>1-555 'x' &amp;</td></tr>");
  BuildNodeRow(out, "<1>", "<1>", "\"5\"&", Cells("a", "c", "b", "d"));
  EXPECT_EQ(out,
            "<tr><td>&lt;1&gt;:&lt;1&gt;/&quot;5&quot;&amp;</td><td>a</td><td>c</td><td>b</"
            "td><td>d</td></tr>");
}

// Every byte, at every offset, in values of 1 to 40 bytes, against escaping done one
// byte at a time.
TEST(PageLayout, RowValuesAreEscapedWhereverTheSpecialBytesStand) {
  // One pass over the input, so the "&" of an escape already written is not escaped again: "<"
  // gives "&lt;", never "&amp;lt;".
  const auto escaped = [](std::string_view value) {
    std::string out;
    for (const char c : value) {
      if (c == '&')
        out += "&amp;";
      else if (c == '<')
        out += "&lt;";
      else if (c == '>')
        out += "&gt;";
      else if (c == '"')
        out += "&quot;";
      else
        out += c;
    }
    return out;
  };
  std::string bytes;
  // An int counter, since an 8-bit one could never reach 256 and end the loop. Byte 0 is included,
  // so values must be handled by length, not up to a terminator.
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  Text out;
  for (std::size_t length = 1; length <= 40; ++length) {
    // Offset 34 with length 5, for example, takes bytes 34 to 38: a quote at the very start and an
    // ampersand at the very end.
    for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
      std::string name;
      // Wraps past byte 255: offset 250 with length 10 takes 250 to 255, then 0 to 3.
      for (std::size_t i = 0; i < length; ++i) name += bytes[(offset + i) % bytes.size()];
      BuildNodeRow(out, "", "", "1", Cells(name, "S", "P", "T"));
      // Stops at the first mismatch, as the loops build 10,240 rows.
      ASSERT_EQ(out,
                "<tr><td>:/1</td><td>" + escaped(name) + "</td><td>S</td><td>P</td><td>T</td></tr>")
          << "name of " << length << " bytes from offset " << offset;
    }
  }
}

}  // namespace
}  // namespace tabulon
