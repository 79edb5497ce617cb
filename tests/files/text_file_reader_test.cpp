// The line reader against the byte-state table: line ends, NUL, 0x1A, the length
// limit, and lines that straddle the read-ahead blocks.
#include "files/text_file_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/failure.h"
#include "platform/memory_file_system.h"
#include "platform/posix_file_system.h"
#include "support/failure_of.h"
#include "support/temp_dir.h"

namespace tabulon {
namespace {

using Lines = std::vector<std::string>;

using testing::FailureOf;

Lines ReadAll(std::string_view bytes) {
  MemoryFileSystem files;
  files.AddFile("f.txt", bytes);
  TextFileReader reader(files);
  const int handle = reader.OpenTextFile("f.txt");
  Lines lines;
  Text line;
  while (!reader.AtTextEnd(handle)) {
    reader.ReadTextLine(handle, line);
    lines.push_back(line);
  }
  EXPECT_EQ(FailureOf([&] { reader.ReadTextLine(handle, line); }), 62);
  reader.CloseFile(handle);
  return lines;
}

struct ReaderCase {
  const char* what;
  std::string bytes;
  Lines lines;
};

TEST(TextFileReaderTest, FollowsTheLineEndTable) {
  using namespace std::string_literals;
  const ReaderCase cases[] = {
      {"empty file", "", {}},
      {"CR LF ends lines, no empty line after the last", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"CR alone ends lines", "ab\rcd\r", {"ab", "cd"}},
      {"last line without a line end", "ab\r\ncd", {"ab", "cd"}},
      {"LF alone is data", "ab\ncd\nef", {"ab\ncd\nef"}},
      {"LF-only file ending in LF", "ab\ncd\n", {"ab\ncd\n"}},
      {"LF CR is data; the next CR ends the line", "a\n\rb\rc", {"a\n\rb", "c"}},
      {"LF LF CR keeps the CR", "a\n\n\rb\r", {"a\n\n\rb"}},
      {"NUL after LF clears it, so the CR ends the line", "a\n"s + '\0' + "\rb", {"a\n", "b"}},
      {"NUL bytes vanish", "a"s + '\0' + "b" + '\0' + "\r\n", {"ab"}},
      {"a file of NULs is one empty line", "\0\0"s, {""}},
      {"empty lines between others", "a\r\n\r\n\rb", {"a", "", "", "b"}},
      {"CR CR LF: an empty line, then the LF ends it", "a\r\r\nb", {"a", "", "b"}},
      {"0x1A first", "\x1a" "ab\r\n", {}},
      {"0x1A in the middle of a line", "ab\r\ncd\x1a" "ef\r\n", {"ab", "cd"}},
      {"0x1A at the start of a line", "ab\r\n\x1a" "cd", {"ab"}},
      {"0x1A last", "ab\r\n\x1a", {"ab"}},
      {"0x1A right after an ending CR", "ab\r\x1a" "cd", {"ab"}},
      {"0x1A after LF ends the line", "a\n\x1a" "b", {"a\n"}},
  };
  for (const ReaderCase& c : cases) EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.what;
}

TEST(TextFileReaderTest, LineLengthLimit) {
  EXPECT_EQ(ReadAll(std::string(kMaxLineLength, 'x') + "\r\n"), Lines{std::string(kMaxLineLength, 'x')});
  // NUL bytes are dropped before they count.
  EXPECT_EQ(ReadAll(std::string(kMaxLineLength, 'x') + std::string(5, '\0')),
            Lines{std::string(kMaxLineLength, 'x')});
  for (const std::string& bytes : {std::string(kMaxLineLength + 1, 'x'),
                                  std::string(kMaxLineLength, 'x') + "\n",
                                  std::string(40000, '\n')}) {
    MemoryFileSystem files;
    files.AddFile("f.txt", bytes);
    TextFileReader reader(files);
    const int handle = reader.OpenTextFile("f.txt");
    Text line;
    EXPECT_EQ(FailureOf([&] { reader.ReadTextLine(handle, line); }), 5) << bytes.size();
  }
}

// The table applied one byte at a time, the plainest way it can be written.
Lines ReferenceLines(std::string_view bytes) {
  Lines lines;
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] != '\x1a') {
    std::string line;
    bool after_lf = false;
    bool ended = false;
    while (!ended) {
      if (i == bytes.size()) break;
      const char b = bytes[i++];
      if (b == '\x1a') {
        i = bytes.size();
        break;
      }
      if (b == '\r' && !after_lf) {
        if (i < bytes.size() && bytes[i] == '\n') ++i;
        ended = true;
      } else if (b == '\0') {
        after_lf = false;
      } else {
        line.push_back(b);
        after_lf = b == '\n';
      }
    }
    lines.push_back(line);
  }
  return lines;
}

TEST(TextFileReaderTest, AgreesWithTheTableAcrossBlockBoundaries) {
  std::mt19937 random(2333);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\0', '\r', '\n', 'c'};
  for (int round = 0; round < 40; ++round) {
    // Around 64 KiB and beyond, so line ends and look-ahead fall on block edges.
    const std::size_t size = 65536 - 3 + random() % 8 + (round % 4) * 65536;
    std::string bytes(size, 'a');
    for (char& b : bytes) b = alphabet[random() % sizeof alphabet];
    if (round % 5 == 0) bytes[size - 2] = '\x1a';
    ASSERT_EQ(ReadAll(bytes), ReferenceLines(bytes)) << "round " << round;
  }
  // A CR LF pair split by the block edge (64 KiB) is one line end.
  std::string split(65536, 'x');
  for (std::size_t i = 100; i < split.size(); i += 101) split[i] = '\r';
  split.back() = '\r';
  split += "\ny";
  EXPECT_EQ(ReadAll(split), ReferenceLines(split));
  EXPECT_EQ(ReadAll(split).back(), "y");
}

TEST(TextFileReaderTest, RealNodelistsFromDisk) {
  const std::filesystem::path folder = TABULON_SHARED_NODELISTS;
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "real nodelists not found at " << folder;
  int seen = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    const std::string bytes = testing::ReadFile(entry.path());
    PosixFileSystem files;
    TextFileReader reader(files);
    const int handle = reader.OpenTextFile(entry.path().string());
    Lines lines;
    Text line;
    while (!reader.AtTextEnd(handle)) {
      reader.ReadTextLine(handle, line);
      lines.push_back(line);
    }
    const Lines expected = ReferenceLines(bytes);
    EXPECT_GT(expected.size(), 50u) << entry.path();
    EXPECT_EQ(lines, expected) << entry.path();
    ++seen;
  }
  EXPECT_GT(seen, 0);
}

TEST(TextFileReaderTest, AtTextEndConsumesNothingAndLinesReuseTheBuffer) {
  MemoryFileSystem files;
  files.AddFile("a.txt", "first\r\nsecond");
  files.AddFile("b.txt", "other\r\n");
  TextFileReader reader(files);
  const int a = reader.OpenTextFile("a.txt");
  const int b = reader.OpenTextFile("b.txt");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  Text line = "left over from before";
  EXPECT_FALSE(reader.AtTextEnd(a));
  EXPECT_FALSE(reader.AtTextEnd(a));
  reader.ReadTextLine(a, line);
  EXPECT_EQ(line, "first");
  reader.ReadTextLine(b, line);
  EXPECT_EQ(line, "other");
  EXPECT_TRUE(reader.AtTextEnd(b));
  reader.CloseFile(b);
  reader.CloseFile(b);  // not open: nothing happens
  reader.ReadTextLine(a, line);
  EXPECT_EQ(line, "second");
  EXPECT_TRUE(reader.AtTextEnd(a));
  // The freed handle is the lowest again.
  EXPECT_EQ(reader.OpenTextFile("b.txt"), 2);
  reader.CloseFile(a);
  EXPECT_EQ(reader.OpenTextFile("a.txt"), 1);
}

}  // namespace
}  // namespace tabulon
