// The line reader against its rules: CR LF, CR and LF line ends, NUL, 0x1A, the length
// limit, and lines that straddle the read-ahead blocks, beside a plain reference.
#include "files/text_file_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/failure.h"
#include "platform/posix_file_system.h"
#include "support/failure_of.h"
#include "support/fakes.h"
#include "support/memory_file_system.h"
#include "support/reference_lines.h"
#include "support/temp_dir.h"

namespace tabulon {
namespace {

using Lines = std::vector<std::string>;

using testing::FailureOf;

// Reads `bytes` as a file of its own in memory and gives back its lines. An overlong line makes a
// read throw, and nothing here catches it, so tests of that failure run their own loop.
Lines ReadAll(std::string_view bytes) {
  MemoryFileSystem files;
  FakeBreakSignals breaks;
  files.AddFile("f.txt", bytes);
  TextFileReader reader = OpenTextFile(files, breaks, "f.txt");
  Lines lines;
  Text line;
  while (!reader.AtTextEnd()) {
    reader.ReadTextLine(line);
    lines.push_back(line);
  }
  // Asking for a line once the text has ended must fail with 62. As this stands in the helper,
  // every case that goes through it checks its end too, also where a 0x1A ends the text before the
  // file does.
  EXPECT_EQ(FailureOf([&] { reader.ReadTextLine(line); }), 62);
  return lines;
}

struct ReaderCase {
  const char* what;
  // A std::string because cases carry NUL bytes. A plain literal converted from a C string would
  // stop at its first NUL, so the file of NULs needs the `s` suffix to keep both its bytes.
  std::string bytes;
  Lines lines;
};

TEST(TextFileReaderTest, FollowsTheLineEndTable) {
  using namespace std::string_literals;
  // Only a CR directly followed by an LF is one line end: "a\r\n\nb" gives "a", "", "b", and a NUL
  // between the two parts them. The 0x1A literals are split because a hex escape takes in all hex
  // digits after it, and the "a" and "b" that follow would be read as part of it.
  const ReaderCase cases[] = {
      {"empty file", "", {}},
      {"CR LF ends lines, no empty line after the last", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"CR alone ends lines", "ab\rcd\r", {"ab", "cd"}},
      {"last line without a line end", "ab\r\ncd", {"ab", "cd"}},
      {"LF alone ends lines", "ab\ncd\nef", {"ab", "cd", "ef"}},
      {"LF-only file ending in LF: no empty line after it", "ab\ncd\n", {"ab", "cd"}},
      {"LF LF: an empty line between", "a\n\nb", {"a", "", "b"}},
      {"LF CR is two line ends, the second line empty", "a\n\rb\rc", {"a", "", "b", "c"}},
      {"LF LF CR: two empty lines", "a\n\n\rb\r", {"a", "", "", "b"}},
      {"CR LF LF: one line end, then an empty line", "a\r\n\nb", {"a", "", "b"}},
      {"mixed line ends", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"NUL before LF is dropped", "a"s + '\0' + "\nb", {"a", "b"}},
      {"NUL after LF starts the next line", "a\n"s + '\0' + "b\n", {"a", "b"}},
      {"NUL between LF and CR: an empty line", "a\n"s + '\0' + "\rb", {"a", "", "b"}},
      {"NUL between CR and LF: the LF ends an empty line", "a\r"s + '\0' + "\nb", {"a", "", "b"}},
      {"NUL bytes vanish", "a"s + '\0' + "b" + '\0' + "\r\n", {"ab"}},
      {"a file of NULs is one empty line", "\0\0"s, {""}},
      {"empty lines between others", "a\r\n\r\n\rb", {"a", "", "", "b"}},
      {"CR CR LF: an empty line, then the LF ends it", "a\r\r\nb", {"a", "", "b"}},
      {"0x1A first",
       "\x1a"
       "ab\r\n",
       {}},
      {"0x1A in the middle of a line",
       "ab\r\ncd\x1a"
       "ef\r\n",
       {"ab", "cd"}},
      {"0x1A at the start of a line",
       "ab\r\n\x1a"
       "cd",
       {"ab"}},
      {"0x1A last", "ab\r\n\x1a", {"ab"}},
      {"0x1A right after an ending CR",
       "ab\r\x1a"
       "cd",
       {"ab"}},
      {"0x1A right after an ending LF",
       "a\n\x1a"
       "b\n",
       {"a"}},
      {"LF then 0x1A inside the next line",
       "a\nb\x1a"
       "c\n",
       {"a", "b"}},
  };
  for (const ReaderCase& c : cases) EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.what;
}

// A line of exactly kMaxLineLength characters passes and one more fails with 5. The line end
// itself does not count towards the length.
TEST(TextFileReaderTest, LineLengthLimit) {
  EXPECT_EQ(ReadAll(std::string(kMaxLineLength, 'x') + "\r\n"),
            Lines{std::string(kMaxLineLength, 'x')});
  // An LF right at the limit ends the line; so do 40,000 of them, as empty lines.
  EXPECT_EQ(ReadAll(std::string(kMaxLineLength, 'x') + "\ny"),
            (Lines{std::string(kMaxLineLength, 'x'), "y"}));
  EXPECT_EQ(ReadAll(std::string(40000, '\n')), Lines(40000, ""));
  // NUL bytes are dropped before they count.
  EXPECT_EQ(ReadAll(std::string(kMaxLineLength, 'x') + std::string(5, '\0')),
            Lines{std::string(kMaxLineLength, 'x')});
  // One character too many at the end of the file, before an LF, and in a second line after a good
  // one. The three differ in size (limit + 1, + 2 and + 5), so the size printed on a mismatch
  // tells which it was.
  for (const std::string& bytes :
       {std::string(kMaxLineLength + 1, 'x'), std::string(kMaxLineLength + 1, 'x') + "\n",
        "a\n" + std::string(kMaxLineLength + 1, 'x') + "\r\n"}) {
    MemoryFileSystem files;
    FakeBreakSignals breaks;
    files.AddFile("f.txt", bytes);
    TextFileReader reader = OpenTextFile(files, breaks, "f.txt");
    Text line;
    // The loop runs inside the action, so the line "a" of the third input is read normally and the
    // failure comes from the line after it.
    const int error = FailureOf([&] {
      while (!reader.AtTextEnd()) reader.ReadTextLine(line);
    });
    EXPECT_EQ(error, 5) << bytes.size();
  }
}

Lines ReferenceLines(std::string_view bytes) { return testing::ReferenceLineTexts(bytes); }

TEST(TextFileReaderTest, AgreesWithTheTableAcrossBlockBoundaries) {
  // The fixed seed gives the same files on every run, so a round that fails can be run again by
  // its number.
  std::mt19937 random(2333);
  // Half of the entries are line ends, so lines stay short and CR and LF meet in every order.
  // There is no 0x1A here, since one early in the file would end the text long before a block
  // edge.
  const char alphabet[] = {'a', 'b', '\r', '\n', '\0', '\r', '\n', 'c'};
  // The size is 65533 to 65540 bytes in round 0, with another 65536 for each step of `round % 4`:
  // round 3 gives 262141 to 262148.
  for (int round = 0; round < 40; ++round) {
    // Around 64 KiB and beyond, so line ends and look-ahead fall on block edges.
    const std::size_t size = 65536 - 3 + random() % 8 + (round % 4) * 65536;
    std::string bytes(size, 'a');
    for (char& b : bytes) b = alphabet[random() % sizeof alphabet];
    // Every fifth round ends the text two bytes before the end of the file, so the last two bytes
    // must not show up in any line.
    if (round % 5 == 0) bytes[size - 2] = '\x1a';
    ASSERT_EQ(ReadAll(bytes), ReferenceLines(bytes)) << "round " << round;
  }
  // A CR LF pair split by the block edge (64 KiB) is one line end.
  std::string split(65536, 'x');
  // A CR at 100, 201, 302 and so on cuts the block into lines of 100 characters, well away from
  // the edge under test.
  for (std::size_t i = 100; i < split.size(); i += 101) split[i] = '\r';
  // The CR is byte 65535, the last of the first 64 KiB, and the LF added next is byte 65536. Taken
  // as two line ends, they would give an extra empty line before "y".
  split.back() = '\r';
  split += "\ny";
  EXPECT_EQ(ReadAll(split), ReferenceLines(split));
  EXPECT_EQ(ReadAll(split).back(), "y");
}

TEST(TextFileReaderTest, FindsEachSpecialByteAtEveryPlaceInARun) {
  for (const char special : {'\r', '\n', '\0', '\x1a'}) {
    // Offsets 0 to 17 cover each place in a run of 8 or 16 bytes and the first ones past it.
    for (std::size_t before = 0; before <= 17; ++before) {
      for (const std::string_view after : {"", "y", "\r", "\n\r", "yyyyyyyyy\r\n", "\n\nq\r\n"}) {
        // With three "x", a CR and "\n\r" this is "xxx\r\n\rzz\r\nlast": the lines "xxx", "", "zz"
        // and "last". With 0x1A as the special byte only "xxx" is left.
        const std::string bytes =
            std::string(before, 'x') + special + std::string(after) + "zz\r\nlast";
        ASSERT_EQ(ReadAll(bytes), ReferenceLines(bytes))
            << static_cast<int>(special) << " after " << before;
      }
    }
  }
}

TEST(TextFileReaderTest, RealNodelistsFromDisk) {
  const std::filesystem::path folder = TABULON_SHARED_NODELISTS;
  if (!std::filesystem::is_directory(folder))
    GTEST_SKIP() << "real nodelists not found at " << folder;
  // Counts the files compared, so that a folder holding none fails instead of passing unchecked.
  int seen = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    const std::string bytes = testing::ReadFile(entry.path());
    PosixFileSystem files;
    FakeBreakSignals breaks;
    TextFileReader reader = OpenTextFile(files, breaks, entry.path().string());
    Lines lines;
    Text line;
    while (!reader.AtTextEnd()) {
      reader.ReadTextLine(line);
      lines.push_back(line);
    }
    const Lines expected = ReferenceLines(bytes);
    // Guards the comparison below: two empty or very short results would agree without proving
    // much.
    EXPECT_GT(expected.size(), 50u) << entry.path();
    EXPECT_EQ(lines, expected) << entry.path();
    ++seen;
  }
  EXPECT_GT(seen, 0);
}

TEST(TextFileReaderTest, AtTextEndConsumesNothingAndLinesReuseTheBuffer) {
  MemoryFileSystem files;
  FakeBreakSignals breaks;
  files.AddFile("a.txt", "first\r\nsecond");
  files.AddFile("b.txt", "other\r\n");
  TextFileReader a = OpenTextFile(files, breaks, "a.txt");
  {
    TextFileReader b = OpenTextFile(files, breaks, "b.txt");
    EXPECT_EQ(files.OpenHandles(), 2);
    // Text already in the line must be replaced, not added to. The same line then serves both
    // readers in turn, which must not disturb each other's place.
    Text line = "left over from before";
    EXPECT_FALSE(a.AtTextEnd());
    EXPECT_FALSE(a.AtTextEnd());
    a.ReadTextLine(line);
    EXPECT_EQ(line, "first");
    b.ReadTextLine(line);
    EXPECT_EQ(line, "other");
    EXPECT_TRUE(b.AtTextEnd());
    a.ReadTextLine(line);
    EXPECT_EQ(line, "second");
    EXPECT_TRUE(a.AtTextEnd());
  }
  EXPECT_EQ(files.OpenHandles(), 1) << "a reader closes its file when it goes";
}

// A failure of a line names the file as the run named it.
TEST(TextFileReaderTest, FailuresNameTheFile) {
  MemoryFileSystem files;
  FakeBreakSignals breaks;
  files.AddFile("Net.Cfg", std::string(kMaxLineLength + 1, 'x'));
  TextFileReader reader = OpenTextFile(files, breaks, "NET.CFG");
  Text line;
  // Caught by hand because the path is checked as well as the number; ADD_FAILURE covers a read
  // that does not throw.
  try {
    reader.ReadTextLine(line);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), 5);
    EXPECT_EQ(failure.path(), "NET.CFG");
  }
  files.AddFile("short.txt", "one\r\n");
  TextFileReader short_one = OpenTextFile(files, breaks, "Short.txt");
  short_one.ReadTextLine(line);
  try {
    // The only line is already read, so this read is past the end.
    short_one.ReadTextLine(line);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), 62);
    EXPECT_EQ(failure.path(), "Short.txt");
  }
}

}  // namespace
}  // namespace tabulon
