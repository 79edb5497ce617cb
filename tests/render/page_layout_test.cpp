// The page's own lines: the table head and foot byte for byte with the date, the
// zone, host, node and comment rows, the four escapes, and rows that must not land.
#include "render/page_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/failure.h"
#include "files/output_page.h"
#include "support/failure_of.h"
#include "support/memory_file_system.h"
#include "support/new_page.h"

namespace tabulon {
namespace {

constexpr const char* kPage = "PAGE.HTM";

class PageLayoutTest : public ::testing::Test {
 protected:
  PageLayoutTest() {
    page.Check(kPage, {});
    page.Open();
  }

  std::string Page() const { return testing::NewPage(files, kPage).value_or("<no page>"); }

  int FailureOf(void (*write)(RunState&, OutputPage&)) {
    return testing::FailureOf([&] { write(state, page); });
  }

  MemoryFileSystem files;
  RunState state;
  OutputPage page{files};
};

TEST_F(PageLayoutTest, TableHeadAndFootAreTheFixedLines) {
  WriteTableHead(state, page);
  WriteTableFoot(state, page, {2000, 1, 1});
  const std::string expected =
      "<Table bordercolor=\"00ffff\" align=\"center\" border=\"1\">\r\n"
      "<tr><th>Node Number</th><th>BBS Name</th><th>SysOp Name</th><th>Location</th><th>Data "
      "Number</th></tr>\r\n"
      "<TR><TD colspan=5 align=\"right\">Tabulon (Version 2.0) Written by <br> <A HREF=\""
      "http://www.corvale.example/bat/index.html\"> Corvale Software </A>  </TR></TD>\r\n"
      "</table>\r\n"
      "<P align=\"right\">last updated 01-01-2000 </P>\r\n";
  EXPECT_EQ(Page(), expected);

  // The lengths of the lines, as counted independently of the texts above.
  std::vector<std::size_t> lengths;
  for (std::size_t at = 0, end; (end = expected.find("\r\n", at)) != std::string::npos;
       at = end + 2)
    lengths.push_back(end - at);
  EXPECT_EQ(lengths, (std::vector<std::size_t>{54, 102, 130 + kCreditLinkHost.size(), 8, 45}));
}

TEST_F(PageLayoutTest, DateIsMonthDayYearWithLeadingZeros) {
  const struct {
    Date date;
    const char* text;
  } cases[] = {
      {{2001, 3, 7}, "03-07-2001"}, {{1999, 12, 31}, "12-31-1999"}, {{2026, 10, 9}, "10-09-2026"}};
  for (const auto& c : cases) {
    WriteTableFoot(state, page, c.date);
    const std::string page = Page();
    const std::string last = page.substr(page.rfind("<P"));
    EXPECT_EQ(last, std::string("<P align=\"right\">last updated ") + c.text + " </P>\r\n");
  }
}

TEST_F(PageLayoutTest, RowsOfASequenceOfLines) {
  enum Kind { kZone, kHost, kNode, kComment };
  const struct {
    Kind kind;
    const char* line;
    const char* row;
  } steps[] = {
      {kNode, ",5,Early_BBS,Early_Town,Ed_Early,1-555-555-0005,300,XA",
       "<tr><td>:/5</td><td>Early BBS</td><td>Ed Early</td><td>Early "
       "Town</td><td>1-555-555-0005</td></tr>"},
      {kZone, "Zone,1,Some_Zone,Some_Place,Zed_Coord,1-555-555-0001,9600,CM",
       "<tr><td>Zone 1</td><td>Some Zone</td><td>Zed Coord</td><td>Some "
       "Place</td><td>1-555-555-0001</td></tr>"},
      {kNode, ",10,Tenth_BBS,Ten_Town,Tina_Ten,1-555-555-0010,9600,CM",
       "<tr><td>1:1/10</td><td>Tenth BBS</td><td>Tina Ten</td><td>Ten "
       "Town</td><td>1-555-555-0010</td></tr>"},
      {kHost, "Host,123,Some_BBS,Some_City,John_Doe,1-555-555-1234,9600,CM,XA",
       "<tr><td>Host 123</td><td>Some BBS</td><td>John Doe</td><td>Some "
       "City</td><td>1-555-555-1234</td></tr>"},
      {kNode, ",5,Other_BBS,Other_Town,Mary_Major,1-555-555-9876,2400,CM",
       "<tr><td>1:123/5</td><td>Other BBS</td><td>Mary Major</td><td>Other "
       "Town</td><td>1-555-555-9876</td></tr>"},
      // Empty fields keep the values of the line before.
      {kNode, ",6,,,Sam_Solo,,",
       "<tr><td>1:123/6</td><td>Other BBS</td><td>Sam Solo</td><td>Other "
       "Town</td><td>1-555-555-9876</td></tr>"},
      {kNode, ",7,Ham_&_Eggs,<Here>,\"Q\"_Smith,1-555-555-0007 'x',",
       "<tr><td>1:123/7</td><td>Ham &amp; Eggs</td><td>&quot;Q&quot; "
       "Smith</td><td>&lt;Here&gt;</td>"
       "<td>1-555-555-0007 'x'</td></tr>"},
      {kComment, ";A Some text, with a comma",
       "<TR><TD colspan=5><center> Some text, with a comma</center></TR></TD>"},
      {kComment, ";a note", "<TR><TD colspan=5><center> note</center></TR></TD>"},
      {kComment, "x;A text", "<TR><TD colspan=5><center>  text</center></TR></TD>"},
      {kComment, ";A a <b> tag & \"more\"_\t\xA6",
       "<TR><TD colspan=5><center> a &lt;b&gt; tag &amp; "
       "&quot;more&quot;_\t\xA6</center></TR></TD>"},
      {kComment, ";A", "<TR><TD colspan=5><center> </center></TR></TD>"},
  };
  std::string expected;
  for (const auto& step : steps) {
    state.CurrentLine = step.line;
    switch (step.kind) {
      case kZone:
        WriteZoneRow(state, page);
        break;
      case kHost:
        WriteHostRow(state, page);
        break;
      case kNode:
        WriteNodeRow(state, page);
        break;
      case kComment:
        WriteCommentRow(state, page);
        break;
    }
    expected += step.row;
    expected += "\r\n";
    ASSERT_EQ(Page(), expected) << step.line;
  }
}

TEST_F(PageLayoutTest, NumberFieldsAreEscapedLikeNames) {
  state.CurrentLine = "Zone,<1>,a,b,c,d,";
  WriteZoneRow(state, page);
  state.CurrentLine = ",\"5\"&,a,b,c,d,";
  WriteNodeRow(state, page);
  EXPECT_EQ(Page(),
            "<tr><td>Zone &lt;1&gt;</td><td>a</td><td>c</td><td>b</td><td>d</td></tr>\r\n"
            "<tr><td>&lt;1&gt;:&lt;1&gt;/&quot;5&quot;&amp;</td><td>a</td><td>c</td><td>b</"
            "td><td>d</td></tr>\r\n");
}

TEST_F(PageLayoutTest, AFailingRowAddsNothingToThePage) {
  WriteTableHead(state, page);
  const std::string before = Page();
  const struct {
    void (*write)(RunState&, OutputPage&);
    std::string line;
    int error;
  } cases[] = {
      {WriteHostRow, "Host,123,Some_BBS,Some_City,John_Doe,1-555-555-1234", 6},
      {WriteZoneRow, "Zone,1", 6},
      {WriteNodeRow, ",1", 6},
      // Rows over 32,767 bytes: a long comment, and names that the escapes lengthen.
      {WriteCommentRow, ";A " + std::string(32740, 'c'), 5},
      {WriteNodeRow, ",1," + std::string(7000, '&') + ",b,c,d,", 5},
  };
  for (const auto& c : cases) {
    state.CurrentLine = c.line;
    EXPECT_EQ(FailureOf(c.write), c.error) << c.line.substr(0, 40);
    EXPECT_EQ(Page(), before) << c.line.substr(0, 40);
  }
}

// Every byte but the comma (which would end the field) and the blank and "_" (which
// the name cleaning changes), at every offset, in names of 1 to 24 bytes, against
// escaping done one byte at a time.
TEST_F(PageLayoutTest, RowValuesAreEscapedWhereverTheSpecialBytesStand) {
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
  for (int b = 0; b < 256; ++b)
    if (b != ',' && b != ' ' && b != '_') bytes += static_cast<char>(b);
  for (std::size_t length = 1; length <= 24; ++length) {
    for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
      std::string name;
      for (std::size_t i = 0; i < length; ++i) name += bytes[(offset + i) % bytes.size()];
      state.CurrentLine = ",1," + name + ",P,S,T,9600";
      WriteNodeRow(state, page);
      ASSERT_EQ(state.OutLine, "<tr><td>:/1</td><td>" + escaped(name) +
                                   "</td><td>S</td><td>P</td><td>T</td></tr>\r\n")
          << "name of " << length << " bytes from offset " << offset;
    }
  }
}

}  // namespace
}  // namespace tabulon
