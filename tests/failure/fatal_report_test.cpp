// The fatal-error report: its five lines where the cursor stands, in the colour the
// screen has, the message table, and the flush before the wait.
#include "failure/fatal_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure/error_texts.h"
#include "platform/memory_screen.h"
#include "support/fakes.h"
#include "support/memory_file_system.h"
#include "support/shown.h"

namespace tabulon {
namespace {

using testing::Shown;

TEST(ErrorText, EveryNumberOfTheTableAndNoOther) {
  const std::pair<int, const char*> table[] = {
      {5, "Illegal function call"},   {6, "Overflow"},
      {7, "Out of memory"},           {14, "Out of string space"},
      {24, "Device timeout"},         {25, "Device fault"},
      {27, "Out of paper"},           {52, "Bad file name or number"},
      {53, "File not found"},         {55, "File already open"},
      {57, "Device I/O error"},       {61, "Disk full"},
      {62, "Input past end of file"}, {64, "Bad file name"},
      {67, "Too many files"},         {68, "Device unavailable"},
      {70, "Permission denied"},      {71, "Disk not ready"},
      {72, "Disk-media error"},       {73, "Feature unavailable"},
      {75, "Path/File access error"}, {76, "Path not found"},
      {80, "Damaged nodelist"},
  };
  int listed = 0;
  // The range begins below the table and ends far above it, so the gaps and both sides are
  // covered: 0 must give an empty text, while -1, 54 and 5000 must give "Unprintable error".
  for (int number = -1; number <= 5000; ++number) {
    std::string expected = number == 0 ? "" : "Unprintable error";
    for (const auto& [n, text] : table)
      if (n == number) expected = text, ++listed;
    EXPECT_EQ(ErrorText(number), expected) << "error " << number;
  }
  // The loop counts a row when its number comes up, so a row numbered outside -1 to 5000, which
  // would never be compared, shows here as a lower count.
  EXPECT_EQ(listed, 23);
}

// A keyboard that notes, at the moment of the wait, what the screen had been handed.
class WatchingKeyboard : public FakeKeyboard {
 public:
  // Holds a reference to the counter, not a copy, so the wait reads the count of that moment. The
  // counter must outlive the keyboard.
  explicit WatchingKeyboard(const int& flushes) : flushes_(flushes) {}
  void WaitForKeyOrTimeout(std::chrono::seconds limit) override {
    FakeKeyboard::WaitForKeyOrTimeout(limit);
    flushes_at_wait = flushes_;
  }
  // Still -1 if no wait ever came, which differs from the 0 of a wait that came before the first
  // flush.
  int flushes_at_wait = -1;

 private:
  const int& flushes_;
};

class CountingScreen : public MemoryScreen {
 public:
  void Flush() override { ++flushes; }
  int flushes = 0;
};

// Members are built in the order they are declared; the screen comes first because the keyboard
// binds to its counter.
struct Reported {
  CountingScreen screen;
  WatchingKeyboard keyboard{screen.flushes};
};

TEST(FatalReport, FlushesThenWaits30Seconds) {
  Reported run;
  ReportFatalError(run.screen, run.keyboard, 61);
  // Comparing the whole list also demands that there was exactly one wait.
  EXPECT_EQ(run.keyboard.waits, std::vector<std::chrono::seconds>{std::chrono::seconds(30)});
  EXPECT_EQ(run.keyboard.flushes_at_wait, 1) << "the report reaches the screen before the wait";
}

// Where the report lands: at the cursor, in the current colour, nothing cleared.
TEST(FatalReport, PlaceAndColourAfterEachKindOfFailure) {
  struct Case {
    const char* what;
    void (*before)(MemoryScreen&);
    int number;
    int first_row;  // of the report's five lines after it is written
    int colour;
  };
  const Case cases[] = {
      {"before the screen is cleared, below the shell's lines",
       [](MemoryScreen& s) { s.WriteLine("$ tabulon"); }, 52, 2, 7},
      {"right after the clear", [](MemoryScreen& s) { s.Clear(), s.SetColour(11); }, 53, 1, 11},
      {"after a node line",
       [](MemoryScreen& s) {
         s.Clear();
         s.Move(8, 1);
         s.SetColour(15);
       },
       6, 8, 15},
      {"low on the screen, so that it scrolls",
       [](MemoryScreen& s) {
         s.SetColour(14);
         // From row 22 the report's lines start on rows 22, 23, 24, 24 and 24. The last three line
         // ends each scroll by one, so the first line finishes on row 22 - 3 = 19 and the fifth on
         // row 23.
         s.Move(22, 1);
       },
       5, 19, 14},  // three line ends on row 24 scroll it; the cursor stays on row 24
  };
  for (const Case& c : cases) {
    Reported run;
    c.before(run.screen);
    ReportFatalError(run.screen, run.keyboard, c.number);
    const std::string lines[] = {
        "A Fatal error has occured!!",
        "Error number " + std::to_string(c.number),
        " Meaning:  \"" + std::string(ErrorText(c.number)) + "\"",
        "",
        "Press any key or wait for 30 seconds",
    };
    for (int i = 0; i < 5; ++i) {
      const int row = c.first_row + i;
      EXPECT_EQ(Shown(run.screen, row), lines[i]) << c.what << ", row " << row;
      for (int column = 1; column <= static_cast<int>(lines[i].size()); ++column)
        EXPECT_EQ(run.screen.At(row, column).colour, c.colour) << c.what << ", row " << row;
    }
    // The colour loop above runs zero times for the empty fourth line, so its one written cell is
    // checked separately.
    EXPECT_EQ(run.screen.At(c.first_row + 3, 1), (Cell{' ', static_cast<std::uint8_t>(c.colour)}))
        << c.what << ": line 4 is one blank written in the colour";
    // A report from row 8 leaves the cursor on row 13; the scrolled one gives 19 + 5 = 24, the
    // last row the cursor may reach.
    EXPECT_EQ(run.screen.row(), std::min(c.first_row + 5, kTextRows)) << c.what;
    EXPECT_EQ(run.screen.column(), 1) << c.what;
    EXPECT_EQ(run.screen.colour(), c.colour) << c.what;
    EXPECT_EQ(Shown(run.screen, kScreenRows), "") << c.what << ": row 25 is never written";
  }
}

TEST(FatalReport, LongerTextsBelowTheCursorKeepTheirTails) {
  Reported run;
  run.screen.Clear();
  run.screen.Move(9, 1);
  run.screen.WriteLine(std::string(60, '#'));
  // WriteLine moved the cursor past row 9. Back on row 8, the report puts its second line over the
  // row of # signs.
  run.screen.Move(8, 1);
  run.screen.SetColour(15);
  ReportFatalError(run.screen, run.keyboard, 53);
  // The text is 15 characters long, so 45 of the 60 # signs must remain; clearing to the end of
  // the row would fail here.
  EXPECT_EQ(Shown(run.screen, 9), "Error number 53" + std::string(60 - 15, '#'));
  // Column 16 is the first cell after the text. Its # was written before colour 15 was set, so it
  // must keep the earlier colour.
  EXPECT_EQ(run.screen.At(9, 16).colour, kDefaultColour);
}

}  // namespace
}  // namespace tabulon
