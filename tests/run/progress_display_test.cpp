// The progress screen drawn on the in-memory console: the layout of a whole run, the
// values left behind by shorter ones, long values and long titles.
#include "run/progress_display.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/memory_screen.h"
#include "run/terminal_runs.h"
#include "support/shown.h"

namespace tabulon {
namespace {

using testing::Shown;

// The colour of every cell from `first` to `last` on `row` is `colour`.
void ExpectColour(const MemoryScreen& screen, int row, int first, int last, int colour) {
  // Both ends are included and count from 1. A range with last below first checks nothing and
  // passes.
  for (int column = first; column <= last; ++column)
    EXPECT_EQ(screen.At(row, column).colour, colour) << "row " << row << ", column " << column;
}

// A screen as a run has it before its first nodelist line: cleared, with the title on top. A title
// of up to 80 bytes leaves the cursor on row 3.
struct Started {
  MemoryScreen screen;
  RunState state;
  explicit Started(const char* network = "FidoNet") {
    state.NetworkName = network;
    // The clear has to come first: it puts the cursor at row 1, column 1 and sets colour 11, which
    // the title is then written in.
    ClearConsole(screen);
    ShowTitle(state, screen);
  }
};

TEST(ProgressDisplay, CompleteRunLayoutCursorAndColours) {
  MemoryScreen screen;
  // Old text that the clear has to remove; the checks for empty rows further down would find it.
  screen.WriteLine("what the shell left on the screen");
  RunState state;
  state.NetworkName = "FidoNet";

  // Row, column and colour are what the screen holds after the step, not what the step draws with:
  // the title is written in 11 but leaves 12 behind. The lambdas capture nothing, which lets them
  // convert to plain function pointers.
  struct Step {
    const char* after;
    void (*draw)(RunState&, MemoryScreen&);
    int row, column, colour;
  };
  // The order matters, since the steps share one state and one screen: the host row shows the zone
  // set by the ShowZone step, and the node row shows both zone and net.
  const Step steps[] = {
      {"ClearConsole", [](RunState&, MemoryScreen& s) { ClearConsole(s); }, 1, 1, 11},
      {"ShowTitle", [](RunState& r, MemoryScreen& s) { ShowTitle(r, s); }, 3, 1, 12},
      {"ShowZone",
       [](RunState& r, MemoryScreen& s) {
         r.CurrentZone = "2";
         ShowZone(r, s);
       },
       4, 1, 15},
      {"ShowHost",
       [](RunState& r, MemoryScreen& s) {
         r.CurrentNet = "250";
         Text value;
         ShowHost(r, s, value);
       },
       6, 1, 15},
      {"ShowNode",
       [](RunState& r, MemoryScreen& s) {
         r.CurrentNode = "42";
         Text value;
         ShowNode(r, s, value);
       },
       8, 1, 15},
      {"PrepareCompletion", [](RunState&, MemoryScreen& s) { PrepareCompletion(s); }, 8, 1, 10},
      {"ShowCompletion", [](RunState&, MemoryScreen& s) { ShowCompletion(s); }, 9, 1, 10},
  };
  for (const Step& step : steps) {
    step.draw(state, screen);
    EXPECT_EQ(screen.row(), step.row) << "after " << step.after;
    EXPECT_EQ(screen.column(), step.column) << "after " << step.after;
    EXPECT_EQ(screen.colour(), step.colour) << "after " << step.after;
  }

  // Kept in a variable because the array below holds a pointer into it.
  const std::string title = "Processing FidoNet Nodelist File...";
  const char* const expected[] = {
      title.c_str(),           "", "Found Zone :  2:",        "",
      "Found Host :  2:250\\", "", "Found Node :  2:250\\42", "Processing Completed!",
  };
  for (int row = 1; row <= 8; ++row)
    EXPECT_EQ(Shown(screen, row), expected[row - 1]) << "row " << row;
  for (int row = 9; row <= 25; ++row) EXPECT_EQ(Shown(screen, row), "") << "row " << row;

  ExpectColour(screen, 1, 1, static_cast<int>(title.size()), 11);
  // The label takes columns 1 to 13, its last cell a written blank, and the value starts at 15.
  // Column 14 is compared with a default Cell because a blank written there would look the same as
  // text but carry a colour.
  for (const int row : {3, 5, 7}) {
    ExpectColour(screen, row, 1, 13, 12);
    EXPECT_EQ(screen.At(row, 14), Cell{}) << "column 14 of row " << row << " is never written";
  }
  // The zone value colours just its own two cells, "2:", since this row blanks nothing after the
  // value.
  ExpectColour(screen, 3, 15, 16, 15);
  ExpectColour(screen, 5, 15, 38, 15);  // the value and the blanks after it
  ExpectColour(screen, 7, 15, 38, 15);
  ExpectColour(screen, 8, 1, 21, 10);
}

TEST(ProgressDisplay, ShorterZoneLeavesTheLongerOnesTail) {
  Started run;
  run.state.CurrentZone = "10";
  ShowZone(run.state, run.screen);
  run.state.CurrentZone = "2";
  ShowZone(run.state, run.screen);
  // "10:" fills three cells and "2:" overwrites two of them, so the third still shows the old
  // colon.
  EXPECT_EQ(Shown(run.screen, 3, 15), "2::");
}

// The value of a host row is zone ":" net "\", of a node row zone ":" net "\" node;
// with the zone and net empty, `bytes` makes a value of bytes.size() + 2 bytes.
struct ValueRow {
  // Also tells the two kinds apart: Show takes 5 as the host row and anything else as the node
  // row.
  int row;
  void (*show)(const RunState&, Console&, Text&);
  std::string (*value)(const std::string& bytes);
};
const ValueRow kValueRows[] = {
    {5, ShowHost, [](const std::string& b) { return ":" + b + "\\"; }},
    {7, ShowNode, [](const std::string& b) { return ":\\" + b; }},
};

void Show(const ValueRow& kind, RunState& state, Console& console, const std::string& bytes) {
  (kind.row == 5 ? state.CurrentNet : state.CurrentNode) = bytes;
  Text value = "a longer value built before";  // the buffer's old bytes never show
  kind.show(state, console, value);
}

// Draws two values on the same row and works out what must remain of the first. The second is
// padded to 24 cells, columns 15 to 38, and whatever the first had beyond that stays. With lengths
// 30 and 3, the first value's last 6 bytes remain in columns 39 to 44.
TEST(ProgressDisplay, HostAndNodeValuesBlankOnly24Cells) {
  struct Case {
    const char* what;
    // At least 2, since the separators take two bytes and a smaller number would turn into a huge
    // string size.
    int first, second;  // value lengths
  };
  // 66 is the width left on the row: columns 15 to 80.
  const Case cases[] = {
      {"24 bytes leave nothing of an earlier 24", 24, 3},
      {"bytes of a longer value past column 38 stay", 30, 3},
      {"a 25-byte value leaves its last byte", 25, 24},
      {"exactly 66 cells fill the row", 3, 66},
  };
  for (const ValueRow& kind : kValueRows) {
    for (const Case& c : cases) {
      Started run;
      const std::string first = kind.value(std::string(c.first - 2, 'a'));
      const std::string second = kind.value(std::string(c.second - 2, 'b'));
      Show(kind, run.state, run.screen, std::string(c.first - 2, 'a'));
      Show(kind, run.state, run.screen, std::string(c.second - 2, 'b'));
      // Columns 15 to 38 hold the second value over blanks; from 39 on, what the first left.
      std::string expected = second;
      if (expected.size() < 24) expected.resize(24, ' ');
      if (first.size() > expected.size()) expected += first.substr(expected.size());
      // Shown gives a row without its trailing blanks, so the expected text drops them too. The
      // value starts with ":", so there is a non-blank byte to find.
      expected.erase(expected.find_last_not_of(' ') + 1);
      EXPECT_EQ(Shown(run.screen, kind.row, 15), expected) << c.what << ", row " << kind.row;
      EXPECT_EQ(Shown(run.screen, kind.row + 1), "") << c.what << ", row " << kind.row;
      // Holds for the full row of 66 cells as well: filling column 80 and ending the line together
      // move the cursor down one row, not two.
      EXPECT_EQ(run.screen.row(), kind.row + 1) << c.what;
      EXPECT_EQ(run.screen.column(), 1) << c.what;
    }
  }
}

TEST(ProgressDisplay, ValuesLongerThan66CellsStartOnTheRowBelowAndWrap) {
  for (const ValueRow& kind : kValueRows) {
    // One row, two rows (80 + 70) and three rows with a single byte on the last (80 + 80 + 1).
    for (const int length : {67, 150, 161}) {
      Started run;
      Show(kind, run.state, run.screen, std::string(length - 2, 'x'));
      const std::string value = kind.value(std::string(length - 2, 'x'));
      // The value is not split across the label's row: the whole of it moves below, leaving the
      // label and blanks.
      EXPECT_EQ(Shown(run.screen, kind.row),
                "Found " + std::string(kind.row == 5 ? "Host" : "Node") + " :")
          << "blanked cells only from column 15, length " << length;
      std::string rest = value;
      int row = kind.row + 1;
      for (; !rest.empty(); ++row, rest.erase(0, 80)) {
        EXPECT_EQ(Shown(run.screen, row), rest.substr(0, 80))
            << "row " << row << ", length " << length;
        ExpectColour(run.screen, row, 1, static_cast<int>(std::min<std::size_t>(rest.size(), 80)),
                     15);
      }
      // The loop leaves row at the first row after the value: a host value of 161 bytes fills rows
      // 6 to 8, and the cursor stands on 9.
      EXPECT_EQ(run.screen.row(), row) << "length " << length;
      EXPECT_EQ(run.screen.column(), 1) << "length " << length;
    }
  }
}

TEST(ProgressDisplay, NodeBeforeAnyZoneOrHost) {
  Started run;
  run.state.CurrentNode = "5";
  Text value;
  ShowNode(run.state, run.screen, value);
  // Empty zone and net leave just their separators. The cursor stood on row 3 after the title, so
  // this also shows that the node row is placed by its number and not by the cursor.
  EXPECT_EQ(Shown(run.screen, 7), "Found Node :  :\\5");
  EXPECT_EQ(Shown(run.screen, 3), "");
  EXPECT_EQ(Shown(run.screen, 5), "");
}

TEST(ProgressDisplay, TitlesOfEveryLength) {
  struct Case {
    std::string network;
    int cursor_row;  // where ShowTitle leaves the cursor
  };
  // The fixed words around the network name take 28 bytes, so 80 - 28 gives a title of exactly 80.
  // The cursor ends below the title's rows and one empty line: 81 bytes take two rows, row 3 stays
  // empty, and the cursor is on 4.
  const Case cases[] = {
      {"", 3},
      {std::string(80 - 28, 'n'), 3},  // exactly 80 bytes: one line end, not two
      {std::string(81 - 28, 'n'), 4},
      {std::string(160 - 28, 'n'), 4},
      {std::string(161 - 28, 'n'), 5},
  };
  for (const Case& c : cases) {
    Started run(c.network.c_str());
    const std::string title = "Processing " + c.network + " Nodelist File...";
    std::string rest = title;
    for (int row = 1; !rest.empty(); ++row, rest.erase(0, std::min<std::size_t>(80, rest.size())))
      EXPECT_EQ(Shown(run.screen, row), rest.substr(0, 80))
          << "title of " << title.size() << " bytes, row " << row;
    EXPECT_EQ(Shown(run.screen, run.screen.row() - 1), "")
        << "the empty line after a title of " << title.size();
    EXPECT_EQ(run.screen.row(), c.cursor_row) << "title of " << title.size() << " bytes";
    EXPECT_EQ(run.screen.column(), 1);
  }
  // With no network name, the spaces on both sides of it stay, so two stand together.
  EXPECT_EQ(Shown(Started("").screen, 1), "Processing  Nodelist File...");

  // This title's last byte lands on row 3, the fixed row of the zone, and the label's first letter
  // replaces it.
  Started longest(std::string(161 - 28, 'n').c_str());
  longest.state.CurrentZone = "3";
  ShowZone(longest.state, longest.screen);
  EXPECT_EQ(Shown(longest.screen, 3), "Found Zone :  3:")
      << "the zone row writes over the title's third row";
}

}  // namespace
}  // namespace tabulon

// Whole runs in process: the screen they leave, and where the report lands.
namespace tabulon {
namespace {

using testing::LakesRun;
using testing::RunInProcess;
using testing::Without;

TEST(ProgressDisplayRun, CompleteRunLeavesTheLastZoneHostAndNode) {
  const auto run = RunInProcess(LakesRun());
  // Stops at a failed run, whose screen would hold a report in place of these rows.
  ASSERT_EQ(run->status, 0);
  const char* const expected[] = {
      "Processing Lakeside Nodelist File...",
      "",
      "Found Zone :  3:",
      "",
      "Found Host :  3:4\\",
      "",
      "Found Node :  3:4\\7",
      "Processing Completed!",
  };
  for (int row = 1; row <= 8; ++row)
    EXPECT_EQ(Shown(run->screen, row), expected[row - 1]) << "row " << row;
  for (int row = 9; row <= 25; ++row) EXPECT_EQ(Shown(run->screen, row), "") << "row " << row;
  EXPECT_EQ(run->screen.row(), 9);
  EXPECT_EQ(run->screen.colour(), 10);
  // A complete run ends without waiting for a key; the wait belongs to the failure report.
  EXPECT_TRUE(run->keyboard.waits.empty());
}

// The report, and below it the failure's one line in the same colour, over as many rows
// as it needs.
TEST(ProgressDisplayRun, ReportLandsWhereTheFailureLeftTheCursor) {
  // 2000 digits alone fill 25 rows of 80, so with zone and net in front the value is sure to
  // scroll the screen.
  const std::string long_node = std::string(2000, '9');
  struct Case {
    const char* what;
    testing::RunFiles files;
    int status;
    int first_row;  // of the report, with the failure's line below it
    int colour;
    const char* line;
  };
  // The colour tells how far the run got: 7 is the screen's own before the clear, 11 is set by the
  // clear, and 15 is left by a node value. The templates are thus needed before the screen is
  // cleared, and the nodelist is looked for after it.
  const Case cases[] = {
      {"no argument: before the clear",
       [] {
         auto files = LakesRun();
         files.argument = "";
         return files;
       }(),
       52, 1, 7,
       "tabulon: (no configuration named): Bad file name or number (error 52): usage: tabulon "
       "CONFIG"},
      {"no header template: before the clear", Without(LakesRun(), "header.txt"), 53, 1, 7,
       "tabulon: header.txt: File not found (error 53): No such file or directory; looked for "
       "in /memory"},
      {"no nodelist: right after the clear", Without(LakesRun(), "LAKES.123"), 53, 1, 11,
       "tabulon: LAKES.*: File not found (error 53): no file matches; looked for in /memory; "
       "from SCREEN.CFG, line 2"},
      {"a bad line after a node line", LakesRun(std::string(testing::kLakesNodelist) + ",9\r\n"), 6,
       8, 15, "tabulon: LAKES.123, line 8: Overflow (error 6)"},
      {"a bad line after a node value that scrolled the screen: the line scrolls it once more",
       LakesRun("Zone,3,a,b,c,d,e\r\n," + long_node + ",a,b,c,d,e\r\n,9\r\n"), 6, 18, 15,
       "tabulon: LAKES.123, line 3: Overflow (error 6)"},
  };
  for (const Case& c : cases) {
    const auto run = RunInProcess(c.files);
    EXPECT_EQ(run->status, c.status) << c.what;
    EXPECT_EQ(Shown(run->screen, c.first_row), "A Fatal error has occured!!") << c.what;
    EXPECT_EQ(Shown(run->screen, c.first_row + 1), "Error number " + std::to_string(c.status))
        << c.what;
    EXPECT_EQ(Shown(run->screen, c.first_row + 4), "Press any key or wait for 30 seconds")
        << c.what;
    EXPECT_EQ(run->screen.At(c.first_row, 1).colour, c.colour) << c.what;
    EXPECT_EQ(run->screen.At(c.first_row + 4, 1).colour, c.colour) << c.what;
    // Rounds up to whole rows: the usage line has 92 bytes, and (92 + 79) / 80 gives 2.
    const int rows = static_cast<int>((std::string_view(c.line).size() + 79) / 80);
    std::string shown;
    for (int row = c.first_row + 5; row < c.first_row + 5 + rows; ++row)
      shown += Shown(run->screen, row);
    EXPECT_EQ(shown, c.line) << c.what;
    EXPECT_EQ(run->screen.At(c.first_row + 5, 1).colour, c.colour) << c.what;
    // The cursor stops at the last text row once the screen scrolls. In the scrolled case 18 + 5 +
    // 1 gives row 24.
    EXPECT_EQ(run->screen.row(), std::min(c.first_row + 5 + rows, kTextRows)) << c.what;
    EXPECT_EQ(run->keyboard.waits.size(), 1u) << c.what;
    // A failed run has to close its files too, whichever step it stopped in.
    EXPECT_EQ(run->memory.OpenHandles(), 0) << c.what;
  }
}

}  // namespace
}  // namespace tabulon
