// The terminal console read back through a small terminal: whatever is written, the
// terminal ends up showing the screen model's cells, colours and cursor, and nothing
// reaches it that the console did not mean (no byte of a text acts as a control).
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>

#include "platform/code_page_437.h"
#include "platform/memory_screen.h"
#include "platform/posix_console.h"
#include "support/vt_screen.h"

namespace tabulon {
namespace {

using Script = std::function<void(Console&)>;

// Rereads the file from its start by moving the descriptor's one offset, which the reading then
// leaves at the end. A console writing to the same descriptor therefore goes on behind its earlier
// bytes, so this can be called between updates.
std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[65536];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(got));
  return bytes;
}

// Runs `script` on a terminal console (to its end, so the terminal is restored) and
// on a screen model; returns what the terminal was sent.
std::string Play(const Script& script, MemoryScreen& model) {
  const int fd = memfd_create("terminal", 0);
  {
    const auto console = MakeTerminalConsole(fd);
    script(*console);
  }
  // The script runs a second time here, so it must make the same calls on both runs; whatever it
  // counts or draws has to start anew inside it.
  script(model);
  std::string bytes = ReadAll(fd);
  close(fd);
  return bytes;
}

// The model is the expected side: text is compared by row, colour by cell, then the cursor. It
// fits only a terminal fed up to the console's end, since the last checks want scrolling and
// colours restored.
void ExpectSameScreen(const MemoryScreen& model, const testing::VtScreen& terminal,
                      const std::string& what) {
  EXPECT_EQ(terminal.faults(), std::vector<std::string>{}) << what;
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string expected = model.RowText(row);
    std::replace(expected.begin(), expected.end(), '\0', ' ');  // NUL shows as a blank
    EXPECT_EQ(terminal.RowText(row), expected) << what << ", row " << row;
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = model.At(row, column);
      if (cell.byte == ' ' || cell.byte == '\0') continue;  // a blank shows no colour
      EXPECT_EQ(terminal.At(row, column).colour, cell.colour)
          << what << ", row " << row << ", column " << column;
    }
  }
  EXPECT_EQ(terminal.row(), model.row()) << what;
  // A model column beyond the last one compares as the last one: 81 on an 80-column screen is
  // expected at the terminal as 80.
  EXPECT_EQ(terminal.column(), std::min(model.column(), kScreenColumns)) << what;
  EXPECT_EQ(terminal.scroll_top(), 1) << what << ": whole-screen scrolling given back";
  EXPECT_EQ(terminal.scroll_bottom(), kScreenRows) << what;
  EXPECT_TRUE(terminal.colour_reset()) << what << ": the terminal's own colours given back";
}

std::string AllBytes() {
  std::string bytes;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

TEST(TerminalConsole, ShowsWhatTheScreenModelHolds) {
  struct Case {
    const char* what;
    Script script;
  };
  const Case cases[] = {
      {"the progress layout with long values",
       [](Console& c) {
         c.Clear();
         c.SetColour(11);
         c.WriteLine("Processing " + std::string(90, 'N') + " Nodelist File...");
         c.WriteLine("");
         // The values are 36, 60 and 84 bytes long and start at column 15. The first two end at
         // columns 50 and 74; the third has only 66 cells up to column 80 and runs over the edge.
         for (const int row : {3, 5, 7}) {
           c.SetColour(12);
           c.Move(row, 1);
           c.WriteLine("Found Host : ");
           c.Move(row, 15);
           c.SetColour(15);
           c.WriteLine(std::string(row * 12, '0' + row));
           c.EndUpdate();
         }
       }},
      {"writes up to and past column 80, line ends after it",
       [](Console& c) {
         c.Clear();
         c.Move(2, 79);
         // "ab" takes columns 79 and 80 exactly, so "cd" comes when the row has no cell left.
         c.Write("ab");
         c.Write("cd");
         c.Move(4, 1);
         c.WriteLine(std::string(80, 'e'));
         c.WriteLine(std::string(80, 'f'));
         c.Write(std::string(80, 'g'));
         c.Write("h");
       }},
      {"a report low on the screen scrolls rows 1 to 24 only",
       [](Console& c) {
         c.Clear();
         for (int row = 1; row <= 24; ++row) {
           // Neighbouring rows differ in colour, so a scroll that moved the text without its
           // colours would fail the cell checks. Row 16 gets colour 0 and row 17 colour 1.
           c.SetColour(row % 16);
           c.WriteLine("row " + std::to_string(row));
         }
         c.SetColour(15);
         c.Move(22, 1);
         for (const char* line :
              {"A Fatal error has occured!!", "Error number 6", " Meaning:  \"Overflow\"", " ",
               "Press any key or wait for 30 seconds"})
           c.WriteLine(line);
         c.Flush();
         c.Write(std::string(200, 'w'));
       }},
      {"before the first clear it writes where the cursor stands",
       [](Console& c) {
         c.WriteLine("A Fatal error has occured!!");
         c.Write(std::string(100, 'x'));
         c.SetColour(3);
         c.Write("tail");
         c.WriteLine("");
       }},
      {"a clear after a stream start",
       [](Console& c) {
         c.Write("shell left this");
         c.Clear();
         c.Move(10, 10);
         c.WriteLine("there");
       }},
      {"every byte, control bytes included, in every colour",
       [](Console& c) {
         c.Clear();
         for (int colour = 0; colour < 16; ++colour) {
           // Colour n gets the bytes from 16n to 16n + 15: colour 1, for example, writes 0x10 to
           // 0x1F, where ESC (0x1B) stands.
           c.SetColour(colour);
           c.Write(AllBytes().substr(static_cast<std::size_t>(colour) * 16, 16));
         }
         c.WriteLine("");
         c.SetColour(7);
         // Sent raw, these would set a title, erase the screen, change the colour and move the
         // cursor; here they must come out as glyphs. The literal is split after \x9b because a
         // hex escape takes in the hex digits that follow, and the "1" would join it.
         c.WriteLine(
             "\x1b]0;title\x07\x1b[2J\x1b[31m\b\b\r\n\x9b"
             "1m");
       }},
  };
  for (const Case& c : cases) {
    MemoryScreen model;
    testing::VtScreen terminal;
    terminal.Feed(Play(c.script, model));
    ExpectSameScreen(model, terminal, c.what);
  }
}

TEST(TerminalConsole, RandomOperationsLeaveTheModelsScreen) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const Script script = [seed](Console& c) {
      // Made inside the script because Play runs it twice: seeded anew, the generator gives the
      // console and the model the same calls. One kept outside would go on from where the first
      // run left it, and the two screens would differ.
      std::mt19937 random(seed);
      const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
      };
      c.Clear();
      for (int step = 0; step < 300; ++step) {
        // One text in four is 60 to 200 bytes long, to run over row edges; the others have at most
        // 20 bytes and may be empty.
        std::string text(static_cast<std::size_t>(pick(0, 3) == 0 ? pick(60, 200) : pick(0, 20)),
                         ' ');
        for (char& byte : text) byte = static_cast<char>(pick(0, 255));
        switch (pick(0, 5)) {
          case 0:
            c.Move(pick(1, 24), pick(1, 80));
            break;
          case 1:
            c.SetColour(pick(0, 15));
            break;
          case 2:
            c.Write(text);
            break;
          case 3:
            c.WriteLine(text);
            break;
          case 4:
            c.EndUpdate();
            break;
          default:
            // pick(0, 20) has 21 values, so a step clears with a chance of 1 in 126, two or three
            // times in 300 steps. Between clears the screen has time to fill and scroll.
            if (pick(0, 20) == 0) c.Clear();
            break;
        }
      }
    };
    MemoryScreen model;
    testing::VtScreen terminal;
    terminal.Feed(Play(script, model));
    ExpectSameScreen(model, terminal, "seed " + std::to_string(seed));
  }
}

TEST(TerminalConsole, EachUpdateReachesTheTerminalInOneWrite) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);  // one record per write
  // Counting also drains the socket, so a call tells of the writes since the call before.
  // MSG_DONTWAIT makes recv fail instead of blocking once nothing is queued, which ends the loop.
  const auto records = [&] {
    int count = 0;
    char buffer[65536];
    while (recv(ends[1], buffer, sizeof buffer, MSG_DONTWAIT) > 0) ++count;
    return count;
  };
  {
    const auto console = MakeTerminalConsole(ends[0]);
    console->Clear();
    console->SetColour(11);
    console->EndUpdate();
    EXPECT_EQ(records(), 1);
    console->Move(5, 1);
    console->SetColour(12);
    console->WriteLine("Found Host : ");
    console->Move(5, 15);
    console->SetColour(15);
    console->WriteLine(std::string(24, ' '));
    console->Move(5, 15);
    console->WriteLine("1:2\\");
    EXPECT_EQ(records(), 0) << "nothing is written in the middle of an update";
    console->EndUpdate();
    EXPECT_EQ(records(), 1);
    console->EndUpdate();
    EXPECT_EQ(records(), 0) << "an empty update writes nothing";
  }
  // This record comes from the console's destructor, so the descriptor has to stay open until the
  // scope is left.
  EXPECT_EQ(records(), 1) << "the terminal given back at the end";
  close(ends[0]);
  close(ends[1]);
}

// A node update as the progress screen makes it: the label, the value's cells blanked,
// the value. The terminal is sent only the cells whose look changes, and the screen
// after every update is the model's.
TEST(TerminalConsole, AnUpdateSendsOnlyTheCellsItChanges) {
  // The closing WriteLine leaves the cursor at row 8, column 1, which is why the expected bytes
  // below end with that move.
  const auto show = [](Console& c, const std::string& value) {
    c.Move(7, 1);
    c.SetColour(12);
    c.WriteLine("Found Node : ");
    c.Move(7, 15);
    c.SetColour(15);
    c.WriteLine(std::string(24, ' '));
    c.Move(7, 15);
    c.SetColour(15);
    c.WriteLine(value);
    c.EndUpdate();
  };
  // The order matters, as a step's bytes depend on the screen left by the step before. The value
  // starts at column 15, so the digit after "1:100\" stands at column 21, and going from 5 to 6
  // sends that one cell. No colour code is sent: the label in colour 12 is unchanged, and the
  // changed cells keep colour 15.
  const struct {
    const char* value;
    const char* sent;  // nullptr: not checked byte for byte
  } steps[] = {
      {"1:100\\5", nullptr},
      {"1:100\\6", "\x1b[7;21H6\x1b[8;1H"},
      {"1:100\\10", "\x1b[7;21H10\x1b[8;1H"},     // grown by one digit
      {"1:99\\1", "\x1b[7;17H99\\1  \x1b[8;1H"},  // shorter: the cells left are blanked
      {"1:99\\1", ""},                            // the same value sends nothing
      {"2:1\\1",
       "\x1b[7;15H2:1\\1 \x1b[8;1H"},  // an unchanged cell between changes is written again
  };
  const int fd = memfd_create("terminal", 0);
  MemoryScreen model;
  testing::VtScreen terminal;
  // Length of the output already fed to the terminal. ReadAll returns the whole file, so the part
  // from here on is what the latest update added; the first part also holds the bytes of Clear.
  std::size_t seen = 0;
  {
    const auto console = MakeTerminalConsole(fd);
    console->Clear();
    model.Clear();
    for (const auto& step : steps) {
      show(*console, step.value);
      show(model, step.value);
      const std::string all = ReadAll(fd);
      const std::string sent = all.substr(seen);
      seen = all.size();
      if (step.sent != nullptr) {
        EXPECT_EQ(sent, step.sent) << step.value;
      }
      terminal.Feed(sent);
      for (int row = 1; row <= kScreenRows; ++row) {
        ASSERT_EQ(terminal.RowText(row), model.RowText(row)) << step.value << ", row " << row;
      }
      for (int column = 1; column <= kScreenColumns; ++column) {
        if (model.At(7, column).byte != ' ') {
          EXPECT_EQ(terminal.At(7, column).colour, model.At(7, column).colour) << column;
        }
      }
      EXPECT_EQ(terminal.row(), model.row());
      EXPECT_EQ(terminal.column(), model.column());
    }
  }
  close(fd);
}

TEST(TerminalConsole, PaletteColoursMapToTheirSgrCodes) {
  // The palette counts blue as 1 and red as 4, SGR the other way round, so 1 maps to 34 and 4 to
  // 31. Colours 8 to 15 are the codes of 0 to 7 plus 60: 9 gives 94.
  const int expected[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  for (int colour = 0; colour < 16; ++colour)
    EXPECT_EQ(SgrColour(colour), expected[colour]) << "colour " << colour;
}

TEST(CodePage437, EveryByteHasOnePrintableGlyph) {
  const std::pair<int, const char*> known[] = {
      {0x00, " "},      {0x01, "\u263A"}, {0x07, "\u2022"}, {0x08, "\u25D8"}, {0x0A, "\u25D9"},
      {0x0D, "\u266A"}, {0x1A, "\u2192"}, {0x1B, "\u2190"}, {0x41, "A"},      {0x5C, "\\"},
      {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0x9B, "\u00A2"}, {0xB0, "\u2591"}, {0xC9, "\u2554"},
      {0xE1, "\u00DF"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const auto& [byte, glyph] : known)
    EXPECT_EQ(Cp437Glyph(static_cast<unsigned char>(byte)), glyph) << byte;

  std::set<std::string_view> seen;
  for (int byte = 0; byte < 256; ++byte) {
    const std::string_view glyph = Cp437Glyph(static_cast<unsigned char>(byte));
    ASSERT_FALSE(glyph.empty()) << byte;
    // In UTF-8 the bytes of a character beyond ASCII are 0x80 or above, so this catches just the
    // C0 controls and DEL.
    for (const unsigned char c : glyph) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "byte " << byte;
    // No C1 control (U+0080 to U+009F, encoded C2 80 to C2 9F) either.
    EXPECT_FALSE(glyph.size() == 2 && static_cast<unsigned char>(glyph[0]) == 0xC2 &&
                 static_cast<unsigned char>(glyph[1]) < 0xA0)
        << "byte " << byte;
    // Byte 0x00 shares the blank with 0x20; if it were counted, 0x20 would fail as a duplicate.
    if (byte != 0x00) {
      EXPECT_TRUE(seen.insert(glyph).second) << "byte " << byte << " shares its glyph";
    }
  }
}

}  // namespace
}  // namespace tabulon
