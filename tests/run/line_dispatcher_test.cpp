// One nodelist line at a time through the dispatcher: which rows it appends, which
// current numbers it sets, which screen rows it updates, and the lines that fail.
#include "run/line_dispatcher.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/text.h"
#include "run/screen_progress.h"
#include "run/session.h"
#include "support/fake_platform.h"
#include "support/new_page.h"

namespace tabulon {
namespace {

// Feeds nodelist lines to DispatchLine() and checks the rows, the current values and the screen. A
// test puts a line into session.state.CurrentLine, makes the call, and reads the page back from
// the in-memory file system through PageRun::Page(). The table cases each start from the same
// preset values, while the sequence tests keep one session so that values carry over from line to
// line. The last test compares random lines with a plain model of the keyword tests.
constexpr const char* kPage = "PAGE.HTM";

// One line and what it must leave behind. The zone, net and node are the values after the line and
// are compared only when `error` is 0. The order of the letters in `shown` does not matter, since
// the test just looks for each one.
struct Case {
  const char* what;
  std::string line;
  std::string rows;  // the page after the line, CR LF after each row
  const char* zone;
  const char* net;
  const char* node;
  const char* shown;  // the screen updates made: Z, H, N
  int error = 0;
};

// Every case starts from zone 1, net 100, node 9 and the entry fields of a line before.
const Case kCases[] = {
    {"the road of one host line", "Host,123,Some_BBS,Some_City,John_Doe,1-555-555-1234,9600,CM,XA",
     "<tr><td>Host 123</td><td>Some BBS</td><td>John Doe</td><td>Some "
     "City</td><td>1-555-555-1234</td></tr>\r\n",
     "1", "123", "9", "H"},
    {"blanks around the line are dropped",
     "   ,5,Some_BBS,Some_Town,Mary_Major,1-555-555-9876,2400,CM   ",
     "<tr><td>1:100/5</td><td>Some BBS</td><td>Mary Major</td><td>Some "
     "Town</td><td>1-555-555-9876</td></tr>\r\n",
     "1", "100", "5", "N"},
    {"a zone line sets the zone and the net",
     "zone,2,Some_Zone,Some_City,John_Doe,1-555-555-0000,9600,CM",
     "<tr><td>Zone 2</td><td>Some Zone</td><td>John Doe</td><td>Some "
     "City</td><td>1-555-555-0000</td></tr>\r\n",
     "2", "2", "9", "Z"},
    {"a zone inside a node's name: zone row, then node row", ",1,Zone,a,b,c,d,",
     "<tr><td>Zone ne</td><td>a</td><td>c</td><td>b</td><td>d</td></tr>\r\n"
     "<tr><td>ne:ne/1</td><td>Zone</td><td>b</td><td>a</td><td>c</td></tr>\r\n",
     "ne", "ne", "1", "ZN"},
    {"a host inside a node's name: host row, then node row", ",2,Host,a,b,c,d,",
     "<tr><td>Host st</td><td>a</td><td>c</td><td>b</td><td>d</td></tr>\r\n"
     "<tr><td>1:st/2</td><td>Host</td><td>b</td><td>a</td><td>c</td></tr>\r\n",
     "1", "st", "2", "HN"},
    {"a tab before Host: the number field starts at the comma",
     "\tHost,5,Some_BBS,Some_City,John_Doe,1-555,9600",
     "<tr><td>Host 100</td><td>5</td><td>Some City</td><td>Some BBS</td><td>John_Doe</td></tr>\r\n",
     "1", "100", "9", "H"},
    {"empty host number keeps the net", "Host,,Some_BBS,Some_City,John_Doe,1-555,9600",
     "<tr><td>Host 100</td><td>Some BBS</td><td>John Doe</td><td>Some "
     "City</td><td>1-555</td></tr>\r\n",
     "1", "100", "9", "H"},
    {"empty zone number keeps zone and net", "Zone,,,,,,",
     "<tr><td>Zone 1</td><td>Kept BBS</td><td>Kept Sysop</td><td>Kept "
     "Town</td><td>0-000</td></tr>\r\n",
     "1", "100", "9", "Z"},
    {"empty node number and fields keep everything", ",,,,,,",
     "<tr><td>1:100/9</td><td>Kept BBS</td><td>Kept Sysop</td><td>Kept "
     "Town</td><td>0-000</td></tr>\r\n",
     "1", "100", "9", "N"},
    {"a node name that starts Down is skipped", ",12,Down,a,b,c,d,", "", "1", "100", "9", ""},
    {"a down entry", "Down,12,a,b,c,d,", "", "1", "100", "9", ""},
    {"a region line sets the net and yields nothing", "region,10,a,b,c,d,", "", "1", "10", "9", ""},
    {"a region line of its number alone", "Region,24", "", "1", "24", "9", ""},
    {"an empty region number keeps the net", "Region,,a,b,c,d,", "", "1", "100", "9", ""},
    {"a region line cut short after its keyword", "Region,", "", "1", "100", "9", ""},
    {"a region keyword inside a node line skips it", ",Region,a,b,c,d,e,", "", "1", "100", "9", ""},
    {"a region keyword not at the start sets nothing", ",1Region,a,b,c,d,", "", "1", "100", "9",
     ""},
    {"a tab before a region keyword: skipped, the net kept", "\tRegion,24,a,b,c,d,", "", "1", "100",
     "9", ""},
    {"a region keyword past the window is a node's name", ",5,Region,a,b,c,d,",
     "<tr><td>1:100/5</td><td>Region</td><td>b</td><td>a</td><td>c</td></tr>\r\n", "1", "100", "5",
     "N"},
    {"a hub entry", "Hub,1,a,b,c,d,", "", "1", "100", "9", ""},
    {"a private entry", "Pvt,7,a,b,c,d,", "", "1", "100", "9", ""},
    {"a hold entry", "HOLD,8,a,b,c,d,", "", "1", "100", "9", ""},
    {"a blank before the keyword's comma", "Zone ,1,a,b,c,d,", "", "1", "100", "9", ""},
    {"an empty line", "", "", "1", "100", "9", ""},
    {"a line of blanks", "     ", "", "1", "100", "9", ""},
    {"a semicolon in the first nine bytes skips the line", ",12,A;B,c,d,e,f,", "", "1", "100", "9",
     ""},
    {"a semicolon at byte nine", ",12345,A;,c,d,e,f,", "", "1", "100", "9", ""},
    {"a semicolon at byte ten is data", ",123,ABCD;E,c,d,e,",
     "<tr><td>1:100/123</td><td>ABCD;E</td><td>d</td><td>c</td><td>e</td></tr>\r\n", "1", "100",
     "123", "N"},
    {"a comment row", ";A Some text, with a comma",
     "<TR><TD colspan=5><center> Some text, with a comma</center></TR></TD>\r\n", "1", "100", "9",
     ""},
    {"a lower-case comment marker", ";a note",
     "<TR><TD colspan=5><center> note</center></TR></TD>\r\n", "1", "100", "9", ""},
    {"the marker need not start the line", "x;A text",
     "<TR><TD colspan=5><center>  text</center></TR></TD>\r\n", "1", "100", "9", ""},
    {"two blanks after the marker", ";A  two blanks",
     "<TR><TD colspan=5><center>  two blanks</center></TR></TD>\r\n", "1", "100", "9", ""},
    {"a code-page letter that upper-cases to A", ";\xA6 text",
     "<TR><TD colspan=5><center> text</center></TR></TD>\r\n", "1", "100", "9", ""},
    {"a marker whose blank is trimmed away", ";A   ", "", "1", "100", "9", ""},
    {"other comments", ";S text", "", "1", "100", "9", ""},
    {"a lone semicolon", ";", "", "1", "100", "9", ""},
    {"a short node line without its comma", ",1", "", "1", "100", "9", "", 6},
    {"a zone line that ends after its number", "Zone,1", "", "1", "100", "9", "", 6},
    {"a host line that ends after its telephone number",
     "Host,123,Some_BBS,Some_City,John_Doe,1-555-555-1234", "", "1", "100", "9", "", 6},
    // A page line is at most 32,765 bytes before its CR LF.
    {"the longest comment row", ";A " + std::string(32719, 'c'),
     "<TR><TD colspan=5><center> " + std::string(32719, 'c') + "</center></TR></TD>\r\n", "1",
     "100", "9", ""},
    {"a comment row a byte longer", ";A " + std::string(32720, 'c'), "", "1", "100", "9", "", 5},
    {"a node row the escapes lengthen past the limit", ",1," + std::string(7000, '&') + ",b,c,d,",
     "", "1", "100", "9", "", 5},
};

// GoogleTest finds this overload by the argument's type and uses it to name the parameter. Without
// it a failure would dump the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

// A session on stand-ins whose new page is checked and made, ready for rows; its page
// buffer holds one byte, so every row is in the file as soon as it is handed over.
struct PageRun {
  // The page has to be open before the first row arrives, so the constructor does both steps and a
  // test can dispatch at once.
  PageRun() {
    session.page.Check(kPage, {});
    session.page.Open();
  }
  // The rows written to the new page so far.
  std::string Page() { return testing::NewPage(fake.memory, kPage).value_or(""); }

  // Declared first because the session and the progress display are built from its parts; members
  // are built in this order and destroyed in reverse.
  FakePlatform fake;
  Session session{fake.platform, 1};
  ScreenProgress progress{fake.screen, fake.keyboard};
};

class DispatchLineTest : public ::testing::TestWithParam<Case> {
 protected:
  // The "Kept" texts occur in no line of the table, so a row that shows one proves that an empty
  // field left the earlier value in place. Zone, net and node start out different from one
  // another, so a mix-up between them shows too.
  DispatchLineTest() {
    RunState& state = session.state;
    state.CurrentZone = "1";
    state.CurrentNet = "100";
    state.CurrentNode = "9";
    state.NodeName = "Kept BBS";
    state.Location = "Kept Town";
    state.SysopName = "Kept Sysop";
    state.Phone = "0-000";
  }

  // Must stay above the two references, which are bound to its members.
  PageRun run;
  Session& session = run.session;
  MemoryScreen& screen = run.fake.screen;
};

// Keywords are sought in the first nine bytes, but the number of a zone or host line is read from
// the sixth byte on. In ",1,Zone,a,b,c,d," the window ",1,ZONE,A" holds "ZONE,", and from byte six
// up to the next comma stands "ne", which becomes zone and net. The comma among the first three
// bytes then makes the same line a node as well, giving "ne:ne/1".
TEST_P(DispatchLineTest, RowsValuesAndScreen) {
  const Case& c = GetParam();
  session.state.CurrentLine = c.line;
  // Stays 0 when nothing is thrown, which matches the default in Case. Any other exception type
  // escapes and fails the test.
  int error = 0;
  try {
    DispatchLine(session, run.progress);
  } catch (const Failure& failure) {
    error = failure.number();
  }
  EXPECT_EQ(error, c.error);
  // Compared for failing lines too: their expected rows are empty, so no part of a row may reach
  // the page. The longest comment row has 27 bytes before its 32,719 letters and 19 after, 32,765
  // in all; one more gives error 5. So do 7,000 ampersands, which grow to 35,000 bytes as "&amp;".
  EXPECT_EQ(run.Page(), c.rows);
  // What a failing line leaves in the values does not matter: the run ends.
  if (c.error == 0) {
    EXPECT_EQ(session.state.CurrentZone, c.zone);
    EXPECT_EQ(session.state.CurrentNet, c.net);
    EXPECT_EQ(session.state.CurrentNode, c.node);
  }

  const std::string shown = c.shown;
  const struct {
    char update;
    int row;
    const char* label;
  } updates[] = {{'Z', 3, "Found Zone : "}, {'H', 5, "Found Host : "}, {'N', 7, "Found Node : "}};
  // Checks all three screen rows both ways, so a label that appears without being listed fails as
  // well as one that is missing. Only the label is compared, not the number behind it.
  for (const auto& u : updates) {
    const bool expected = shown.find(u.update) != std::string::npos;
    EXPECT_EQ(screen.RowText(u.row).starts_with(u.label), expected) << "screen row " << u.row;
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, DispatchLineTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // Test names may hold just letters, digits and underscores, so the
                           // description cannot serve as one; the index also keeps the names
                           // unique.
                           return "line" + std::to_string(info.index);
                         });

// The node rows of a short list, in order: region independents are numbered by
// their region until the next host line, and a later region takes over again.
TEST(DispatchLine, NodesAreNumberedByTheZoneRegionOrHostAboveThem) {
  PageRun run;
  Session& session = run.session;
  // The zone line sets the net to 2, so node 1 is 2:2/1. Region 24 replaces the net without a row
  // of its own, and host 2410 replaces it again. The hub line changes nothing, so node 8 stays in
  // 2410, until region 25 takes over from a line cut short after its name.
  const char* const lines[] = {
      "Zone,2,Zone_Two,Somewhere,A_B,1-1,9600,CM",
      ",1,a,b,c,d,9600",
      "Region,24,Region_24,Somewhere,A_B,1-1,9600",
      ",5,a,b,c,d,9600",
      ",6,a,b,c,d,9600",
      "Host,2410,Net_2410,Somewhere,A_B,1-1,9600",
      ",7,a,b,c,d,9600",
      "Hub,100,h,b,c,d,9600",
      ",8,a,b,c,d,9600",
      "REGION,25,Region_25",
      ",9,a,b,c,d,9600",
  };
  std::vector<std::string> numbers;
  for (const char* line : lines) {
    session.state.CurrentLine = line;
    DispatchLine(session, run.progress);
  }
  const std::string page = run.Page();
  // Collects the first cell of each row: in "<tr><td>2:2/1</td>" the text starts at 8 and "</td>"
  // is found at 13, leaving five bytes. Comment rows open with capital tags and would not be
  // found.
  for (std::size_t at = page.find("<tr><td>"); at != std::string_view::npos;
       at = page.find("<tr><td>", at + 1)) {
    const std::size_t from = at + std::string_view("<tr><td>").size();
    numbers.emplace_back(page.substr(from, page.find("</td>", from) - from));
  }
  EXPECT_EQ(numbers, (std::vector<std::string>{"Zone 2", "2:2/1", "2:24/5", "2:24/6", "Host 2410",
                                               "2:2410/7", "2:2410/8", "2:25/9"}));
}

// Rows of zone, host, node and comment lines in turn: the numbers and the fields that
// an empty field keeps, the names cleaned, the values escaped.
TEST(DispatchLine, RowsOfASequenceOfLines) {
  // The order of the steps matters, since each runs on the values the earlier ones left. The first
  // node comes before any zone, so its number is ":/5"; zone 1 then also sets the net, which gives
  // 1:1/10 until host 123 arrives.
  const struct {
    const char* line;
    const char* row;
  } steps[] = {
      {",5,Early_BBS,Early_Town,Ed_Early,1-555-555-0005,300,XA",
       "<tr><td>:/5</td><td>Early BBS</td><td>Ed Early</td><td>Early "
       "Town</td><td>1-555-555-0005</td></tr>"},
      {"Zone,1,Some_Zone,Some_Place,Zed_Coord,1-555-555-0001,9600,CM",
       "<tr><td>Zone 1</td><td>Some Zone</td><td>Zed Coord</td><td>Some "
       "Place</td><td>1-555-555-0001</td></tr>"},
      {",10,Tenth_BBS,Ten_Town,Tina_Ten,1-555-555-0010,9600,CM",
       "<tr><td>1:1/10</td><td>Tenth BBS</td><td>Tina Ten</td><td>Ten "
       "Town</td><td>1-555-555-0010</td></tr>"},
      {"Host,123,Some_BBS,Some_City,John_Doe,1-555-555-1234,9600,CM,XA",
       "<tr><td>Host 123</td><td>Some BBS</td><td>John Doe</td><td>Some "
       "City</td><td>1-555-555-1234</td></tr>"},
      {",5,Other_BBS,Other_Town,Mary_Major,1-555-555-9876,2400,CM",
       "<tr><td>1:123/5</td><td>Other BBS</td><td>Mary Major</td><td>Other "
       "Town</td><td>1-555-555-9876</td></tr>"},
      // Empty fields keep the values of the line before.
      {",6,,,Sam_Solo,,",
       "<tr><td>1:123/6</td><td>Other BBS</td><td>Sam Solo</td><td>Other "
       "Town</td><td>1-555-555-9876</td></tr>"},
      {",7,Ham_&_Eggs,<Here>,\"Q\"_Smith,1-555-555-0007 'x',",
       "<tr><td>1:123/7</td><td>Ham &amp; Eggs</td><td>&quot;Q&quot; "
       "Smith</td><td>&lt;Here&gt;</td>"
       "<td>1-555-555-0007 'x'</td></tr>"},
      {";A Some text, with a comma",
       "<TR><TD colspan=5><center> Some text, with a comma</center></TR></TD>"},
      // Numbers and the telephone number keep their blanks and underscores.
      {", 8_ ,a,b,c, 1-555_555 ,",
       "<tr><td>1:123/ 8_ </td><td>a</td><td>c</td><td>b</td><td> 1-555_555 </td></tr>"},
  };
  PageRun run;
  Session& session = run.session;
  std::string expected;
  for (const auto& step : steps) {
    session.state.CurrentLine = step.line;
    DispatchLine(session, run.progress);
    expected += step.row;
    expected += "\r\n";
    // Compares the whole page, so a step that disturbed earlier rows would show. It stops at the
    // first difference because all later expectations build on this one.
    ASSERT_EQ(run.Page(), expected) << step.line;
  }
}

// The names a line leaves are trimmed and their "_" turned; a line whose name field is
// empty takes the name kept and trims it once more.
TEST(DispatchLine, EmptyFieldsKeepEarlierValuesAndCleanThemAgain) {
  PageRun run;
  RunState& state = run.session.state;
  // Blanks are trimmed before "_" is turned into a blank, so " _Some_City_ " loses its outer
  // blanks first and ends as " Some City ", with the two blanks that were underscores.
  state.CurrentLine = "Host,123,_Some_BBS_, _Some_City_ ,John_Doe,1-555-555-1234,9600,CM,XA";
  DispatchLine(run.session, run.progress);
  EXPECT_EQ(state.NodeName, " Some BBS ");
  EXPECT_EQ(state.Location, " Some City ");

  // No node line came before, so the empty number keeps an empty node. The name and place are
  // taken from the state and cleaned again, which now removes the blanks left by the first pass.
  state.CurrentLine = ",,,,,,";
  DispatchLine(run.session, run.progress);
  EXPECT_EQ(state.CurrentNode, "");
  EXPECT_EQ(state.NodeName, "Some BBS");
  EXPECT_EQ(state.Location, "Some City");
  EXPECT_EQ(state.SysopName, "John Doe");
  EXPECT_EQ(state.Phone, "1-555-555-1234");

  // A zone with an empty number leaves both the zone and the net.
  state.CurrentZone = "1";
  // A zone line with a number would set both zone and net, so the net still being 123 shows that
  // an empty number skips both.
  state.CurrentLine = "Zone,,Other_Zone,,,,";
  DispatchLine(run.session, run.progress);
  EXPECT_EQ(state.CurrentZone, "1");
  EXPECT_EQ(state.CurrentNet, "123");
  EXPECT_EQ(state.NodeName, "Other Zone");
  EXPECT_EQ(state.Location, "Some City");
  // The rows hold the values as they stood when written: the first still has the outer blanks, and
  // the second has no zone before its colon.
  EXPECT_EQ(run.Page(),
            "<tr><td>Host 123</td><td> Some BBS </td><td>John Doe</td><td> Some City "
            "</td><td>1-555-555-1234</td></tr>\r\n"
            "<tr><td>:123/</td><td>Some BBS</td><td>John Doe</td><td>Some "
            "City</td><td>1-555-555-1234</td></tr>\r\n"
            "<tr><td>Zone 1</td><td>Other Zone</td><td>John Doe</td><td>Some "
            "City</td><td>1-555-555-1234</td></tr>\r\n");
}

TEST(DispatchLine, NormalisesTheLineItHandles) {
  PageRun run;
  Session& session = run.session;
  session.state.CurrentLine = "  \thub,1,\x81\xA4z,b,c,d,  \t  ";
  DispatchLine(session, run.progress);
  EXPECT_EQ(session.state.CurrentLine, "\thub,1,\x81\xA4z,b,c,d,  \t");
  EXPECT_EQ(run.Page(), "");  // a hub has no row
}

// Keywords that meet in one window, and keywords at its edges: the tests' order decides
// which rows a line yields (a comment row before a skip, a zone or host row before a
// node row), and a keyword counts only with its comma inside the first nine bytes.
TEST(DispatchLine, KeywordsThatMeetInOneWindowYieldRowsInTheTestsOrder) {
  struct KindsCase {
    const char* what;
    const char* line;
    const char* kinds;  // the rows appended, by kind
  };
  const KindsCase cases[] = {
      {"a comment marker, then a down keyword", ";A Down,1,B,P,S,T,9600", "comment"},
      {"a comment marker inside a node line", ",1,;A x,B,P,S,T,9600", "comment"},
      {"a semicolon after a zone keyword", "Zone,1;,B,P,S,T,9600", ""},
      {"a host keyword ending at byte nine of a node line", ",12,Host,B,P,S,T,9600", "host node"},
      {"a host keyword whose comma is byte ten", ",123,Host,B,P,S,T,9600", "node"},
      {"a zone keyword ending at byte nine", "xxxxZone,B,P,S,T,9600", "zone"},
      {"a zone keyword cut by the window's end", "Hub,1,Zone,B,P,S,T,9600", ""},
      {"a keyword in mixed case", "hOsT,5,B,P,S,T,9600", "host"},
      {"a region keyword after a node's comma", ",Region,B,P,S,T,9600", ""},
      {"a down keyword inside a node line", ",1,Down,B,P,S,T,9600", ""},
  };
  for (const KindsCase& c : cases) {
    PageRun run;
    run.session.state.CurrentLine = c.line;
    DispatchLine(run.session, run.progress);
    std::string kinds;
    const std::string page = run.Page();
    for (std::size_t start = 0, end; (end = page.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      const std::string_view row = std::string_view(page).substr(start, end - start);
      if (!kinds.empty()) kinds += ' ';
      kinds += row.starts_with("<TR><TD colspan=5>") ? "comment"
               : row.starts_with("<tr><td>Zone ")    ? "zone"
               : row.starts_with("<tr><td>Host ")    ? "host"
                                                     : "node";
    }
    EXPECT_EQ(kinds, c.kinds) << c.what << ": '" << c.line << "'";
  }
}

}  // namespace
}  // namespace tabulon
