// One nodelist line at a time through the dispatcher: which rows it appends, which
// current numbers it sets, which screen rows it updates, and the lines that fail.
#include "run/line_dispatcher.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "common/failure.h"
#include "files/session.h"
#include "support/new_page.h"
#include "platform/fakes.h"
#include "platform/memory_file_system.h"
#include "platform/memory_screen.h"

namespace tabulon {
namespace {

constexpr const char* kPage = "PAGE.HTM";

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
     "<tr><td>Host 123</td><td>Some BBS</td><td>John Doe</td><td>Some City</td><td>1-555-555-1234</td></tr>\r\n", "1",
     "123", "9", "H"},
    {"blanks around the line are dropped", "   ,5,Some_BBS,Some_Town,Mary_Major,1-555-555-9876,2400,CM   ",
     "<tr><td>1:100/5</td><td>Some BBS</td><td>Mary Major</td><td>Some Town</td><td>1-555-555-9876</td></tr>\r\n", "1",
     "100", "5", "N"},
    {"a zone line sets the zone and the net", "zone,2,Some_Zone,Some_City,John_Doe,1-555-555-0000,9600,CM",
     "<tr><td>Zone 2</td><td>Some Zone</td><td>John Doe</td><td>Some City</td><td>1-555-555-0000</td></tr>\r\n", "2",
     "2", "9", "Z"},
    {"a zone inside a node's name: zone row, then node row", ",1,Zone,a,b,c,d,",
     "<tr><td>Zone ne</td><td>a</td><td>c</td><td>b</td><td>d</td></tr>\r\n"
     "<tr><td>ne:ne/1</td><td>Zone</td><td>b</td><td>a</td><td>c</td></tr>\r\n",
     "ne", "ne", "1", "ZN"},
    {"a host inside a node's name: host row, then node row", ",2,Host,a,b,c,d,",
     "<tr><td>Host st</td><td>a</td><td>c</td><td>b</td><td>d</td></tr>\r\n"
     "<tr><td>1:st/2</td><td>Host</td><td>b</td><td>a</td><td>c</td></tr>\r\n",
     "1", "st", "2", "HN"},
    {"a tab before Host: the number field starts at the comma", "\tHost,5,Some_BBS,Some_City,John_Doe,1-555,9600",
     "<tr><td>Host 100</td><td>5</td><td>Some City</td><td>Some BBS</td><td>John_Doe</td></tr>\r\n", "1", "100",
     "9", "H"},
    {"empty host number keeps the net", "Host,,Some_BBS,Some_City,John_Doe,1-555,9600",
     "<tr><td>Host 100</td><td>Some BBS</td><td>John Doe</td><td>Some City</td><td>1-555</td></tr>\r\n", "1", "100",
     "9", "H"},
    {"empty zone number keeps zone and net", "Zone,,,,,,",
     "<tr><td>Zone 1</td><td>Kept BBS</td><td>Kept Sysop</td><td>Kept Town</td><td>0-000</td></tr>\r\n", "1", "100",
     "9", "Z"},
    {"empty node number and fields keep everything", ",,,,,,",
     "<tr><td>1:100/9</td><td>Kept BBS</td><td>Kept Sysop</td><td>Kept Town</td><td>0-000</td></tr>\r\n", "1", "100",
     "9", "N"},
    {"a node name that starts Down is skipped", ",12,Down,a,b,c,d,", "", "1", "100", "9", ""},
    {"a down entry", "Down,12,a,b,c,d,", "", "1", "100", "9", ""},
    {"a region entry", "Region,10,a,b,c,d,", "", "1", "100", "9", ""},
    {"a region keyword inside a node line skips it", ",Region,a,b,c,d,e,", "", "1", "100", "9", ""},
    {"a hub entry", "Hub,1,a,b,c,d,", "", "1", "100", "9", ""},
    {"a private entry", "Pvt,7,a,b,c,d,", "", "1", "100", "9", ""},
    {"a hold entry", "HOLD,8,a,b,c,d,", "", "1", "100", "9", ""},
    {"a blank before the keyword's comma", "Zone ,1,a,b,c,d,", "", "1", "100", "9", ""},
    {"an empty line", "", "", "1", "100", "9", ""},
    {"a line of blanks", "     ", "", "1", "100", "9", ""},
    {"a semicolon in the first nine bytes skips the line", ",12,A;B,c,d,e,f,", "", "1", "100", "9", ""},
    {"a semicolon at byte nine", ",12345,A;,c,d,e,f,", "", "1", "100", "9", ""},
    {"a semicolon at byte ten is data", ",123,ABCD;E,c,d,e,",
     "<tr><td>1:100/123</td><td>ABCD;E</td><td>d</td><td>c</td><td>e</td></tr>\r\n", "1", "100", "123", "N"},
    {"a comment row", ";A Some text, with a comma",
     "<TR><TD colspan=5><center> Some text, with a comma</center></TR></TD>\r\n", "1", "100", "9", ""},
    {"a lower-case comment marker", ";a note", "<TR><TD colspan=5><center> note</center></TR></TD>\r\n", "1",
     "100", "9", ""},
    {"the marker need not start the line", "x;A text", "<TR><TD colspan=5><center>  text</center></TR></TD>\r\n",
     "1", "100", "9", ""},
    {"two blanks after the marker", ";A  two blanks",
     "<TR><TD colspan=5><center>  two blanks</center></TR></TD>\r\n", "1", "100", "9", ""},
    {"a code-page letter that upper-cases to A", ";\xA6 text", "<TR><TD colspan=5><center> text</center></TR></TD>\r\n",
     "1", "100", "9", ""},
    {"a marker whose blank is trimmed away", ";A   ", "", "1", "100", "9", ""},
    {"other comments", ";S text", "", "1", "100", "9", ""},
    {"a lone semicolon", ";", "", "1", "100", "9", ""},
    {"a short node line without its comma", ",1", "", "1", "100", "9", "", 6},
    {"a zone line that ends after its number", "Zone,1", "", "1", "100", "9", "", 6},
    {"a host line that ends after its telephone number", "Host,123,Some_BBS,Some_City,John_Doe,1-555-555-1234", "",
     "1", "100", "9", "", 6},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class DispatchLineTest : public ::testing::TestWithParam<Case> {
 protected:
  DispatchLineTest() {
    RunState& state = session.state;
    session.page.Check(kPage, {});
    session.page.Open();
    state.CurrentZone = "1";
    state.CurrentNet = "100";
    state.CurrentNode = "9";
    state.NodeName = "Kept BBS";
    state.Location = "Kept Town";
    state.SysopName = "Kept Sysop";
    state.Phone = "0-000";
  }

  MemoryFileSystem files;
  MemoryScreen screen;
  FakeKeyboard keyboard;
  FixedClock clock;
  Platform platform{files, screen, keyboard, clock};
  Session session{platform};
};

TEST_P(DispatchLineTest, RowsValuesAndScreen) {
  const Case& c = GetParam();
  session.state.CurrentLine = c.line;
  int error = 0;
  try {
    DispatchLine(session);
  } catch (const Failure& failure) {
    error = failure.number();
  }
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(testing::NewPage(files, kPage).value_or(""), c.rows);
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
  for (const auto& u : updates) {
    const bool expected = shown.find(u.update) != std::string::npos;
    EXPECT_EQ(screen.RowText(u.row).starts_with(u.label), expected) << "screen row " << u.row;
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, DispatchLineTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return "line" + std::to_string(info.index); });

TEST(DispatchLine, NormalisesTheLineAndUpperCasesTheWindow) {
  MemoryFileSystem files;
  MemoryScreen screen;
  FakeKeyboard keyboard;
  FixedClock clock;
  Platform platform{files, screen, keyboard, clock};
  Session session{platform};
  session.page.Check(kPage, {});
  session.page.Open();
  session.state.CurrentLine = "  \thub,1,\x81\xA4z,b,c,d,  \t  ";
  DispatchLine(session);
  EXPECT_EQ(session.state.CurrentLine, "\thub,1,\x81\xA4z,b,c,d,  \t");
  EXPECT_EQ(session.state.KeywordWindow, "\tHUB,1,\x9A\xA5");
}

}  // namespace
}  // namespace tabulon
