// The write rule on the in-memory screen: a text that does not fit starts a new row,
// the wrap after column 80, one line end after a full row, scrolling of rows 1 to 24.
#include "platform/memory_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/shown.h"

namespace tabulon {
namespace {

using testing::Shown;

TEST(MemoryScreen, StartsBlankInLightGreyAtTheTopLeft) {
  MemoryScreen screen;
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.colour(), 7);
  for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(Shown(screen, row), "");
}

TEST(MemoryScreen, ClearBlanksEveryRowHomesTheCursorAndKeepsTheColour) {
  MemoryScreen screen;
  screen.SetColour(13);
  for (int row = 1; row <= 30; ++row) screen.WriteLine("row " + std::to_string(row));
  screen.Clear();
  for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(Shown(screen, row), "") << "row " << row;
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(screen.colour(), 13);
}

// Where one write lands, from a given cursor column on row 5.
TEST(MemoryScreen, WriteRuleTable) {
  struct Case {
    const char* what;
    int column;  // cursor column before the write (81: just after column 80)
    std::string text;
    bool line;                    // written with a line end
    int first_row, first_column;  // where the first byte lands
    int end_row, end_column;      // cursor afterwards
  };
  const std::string x66(66, 'x'), x67(67, 'x'), x80(80, 'x'), x81(81, 'x'), x160(160, 'x');
  const Case cases[] = {
      {"fits exactly in the cells left", 15, x66, false, 5, 15, 5, 81},
      {"one byte more than the cells left: line end first", 15, x67, false, 6, 1, 6, 68},
      {"a full row with a line end moves down once", 1, x80, true, 5, 1, 6, 1},
      {"from column 1 a long text wraps instead", 1, x81, false, 5, 1, 6, 2},
      {"two full rows and a line end", 1, x160, true, 5, 1, 7, 1},
      {"after column 80 the next text starts one row down", 81, "y", false, 6, 1, 6, 2},
      {"after column 80 a line end moves down once", 81, "", true, 0, 0, 6, 1},
      {"an empty text never starts a new row", 80, "", false, 0, 0, 5, 80},
      {"the last cell takes one byte", 80, "y", false, 5, 80, 5, 81},
  };
  for (const Case& c : cases) {
    MemoryScreen screen;
    screen.Move(5, 1);
    if (c.column > 1) {
      // Reach the column by writing, so that 81 (a pending wrap) can be reached too.
      screen.Write(std::string(c.column - 1, '.'));
    }
    screen.SetColour(9);
    if (c.line)
      screen.WriteLine(c.text);
    else
      screen.Write(c.text);
    if (c.first_row != 0) {
      EXPECT_EQ(screen.At(c.first_row, c.first_column), (Cell{c.text[0], 9})) << c.what;
      if (c.first_column > 1) {
        EXPECT_EQ(screen.At(c.first_row, c.first_column - 1).colour, 7)
            << c.what << ": the byte before is older";
      }
    }
    EXPECT_EQ(screen.row(), c.end_row) << c.what;
    EXPECT_EQ(screen.column(), c.end_column) << c.what;
  }
}

TEST(MemoryScreen, WritesNothingAfterTheText) {
  MemoryScreen screen;
  screen.WriteLine("a longer text on row one");
  screen.Move(1, 1);
  screen.SetColour(4);
  screen.Write("short");
  EXPECT_EQ(Shown(screen, 1), "shortger text on row one");
  EXPECT_EQ(screen.At(1, 5).colour, 4);
  EXPECT_EQ(screen.At(1, 6).colour, 7);
}

TEST(MemoryScreen, LineEndsAndWrapsOnRow24ScrollRows1To24) {
  MemoryScreen screen;
  for (int row = 1; row <= 24; ++row) {
    screen.Move(row, 1);
    screen.Write("line " + std::to_string(row));
  }
  screen.Move(24, 70);
  screen.Write(std::string(11, 'w'));  // 70 to 80, then nothing pending yet
  EXPECT_EQ(screen.scrolls(), 0);
  screen.Write("");
  screen.WriteLine("");  // after column 80: one line end, one scroll
  EXPECT_EQ(screen.scrolls(), 1);
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);
  EXPECT_EQ(Shown(screen, 1), "line 2");
  EXPECT_EQ(Shown(screen, 23), "line 24" + std::string(62, ' ') + std::string(11, 'w'));
  EXPECT_EQ(Shown(screen, 24), "");

  screen.Write(std::string(85, 'z'));  // wraps on row 24: scrolls again
  EXPECT_EQ(screen.scrolls(), 2);
  EXPECT_EQ(Shown(screen, 23), std::string(80, 'z'));
  EXPECT_EQ(Shown(screen, 24), "zzzzz");
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 6);
  EXPECT_EQ(Shown(screen, 25), "") << "row 25 lies outside the text area";
}

}  // namespace
}  // namespace tabulon
