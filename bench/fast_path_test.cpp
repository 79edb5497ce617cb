// The word-at-a-time scans against the byte-at-a-time rules they stand for: the
// escaping of row values, the cleaning of names, the line reader's special bytes
// and the dispatcher's keyword tests, each at every place in a word.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench_platform.h"
#include "common/failure.h"
#include "files/text_file_reader.h"
#include "render/field_scanner.h"
#include "render/page_layout.h"
#include "run/line_dispatcher.h"

namespace tabulon::bench {
namespace {

std::string NaiveEscaped(std::string_view value) {
  std::string out;
  for (const char c : value) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

TEST(FastPaths, RowValuesAreEscapedAtEveryPlaceInAWord) {
  BenchWorld world;
  RunState& state = world.session.state;
  CopyHeader(world.session);
  // Every byte but the comma (which would end the field) and the blank and "_" (which
  // the name cleaning changes), at every offset, in names of 1 to 24 bytes.
  std::string bytes;
  for (int b = 0; b < 256; ++b)
    if (b != ',' && b != ' ' && b != '_') bytes += static_cast<char>(b);
  for (std::size_t length = 1; length <= 24; ++length) {
    for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
      std::string name;
      for (std::size_t i = 0; i < length; ++i) name += bytes[(offset + i) % bytes.size()];
      state.CurrentLine = ",1," + name + ",P,S,T,9600";
      WriteNodeRow(state, world.session.page);
      ASSERT_EQ(state.OutLine, "<tr><td>:/1</td><td>" + NaiveEscaped(name) +
                                   "</td><td>S</td><td>P</td><td>T</td></tr>\r\n")
          << "name of " << length << " bytes from offset " << offset;
    }
  }
}

TEST(FastPaths, NamesAreCleanedAtEveryPlaceInAWord) {
  // "_" among bytes that differ from it in one bit, which must stay as they are.
  const std::string_view mix = "_a_\x5e\x7f\xdf_\x1f_-\x5d__ x";
  for (std::size_t length = 0; length <= 2 * mix.size(); ++length) {
    for (std::size_t offset = 0; offset < mix.size(); ++offset) {
      std::string text;
      for (std::size_t i = 0; i < length; ++i) text += mix[(offset + i) % mix.size()];
      std::string expected(LTrim(RTrim(text)));
      for (char& c : expected)
        if (c == '_') c = ' ';
      ASSERT_EQ(CleanName(text), expected) << "'" << text << "'";

      // The entry scan trims a name field before it assigns it and turns its "_"
      // after; an empty field cleans the value the names kept once more.
      RunState state;
      state.NodeName = state.Location = state.SysopName = " _kept_ ";
      state.CurrentLine = ",1," + text + "," + text + "," + text + ",P,";
      ScanEntry(state, EntryKind::kNode);
      const std::string scanned = text.empty() ? std::string(" kept ") : expected;
      ASSERT_EQ(state.NodeName, scanned) << "'" << text << "'";
      ASSERT_EQ(state.Location, scanned) << "'" << text << "'";
      ASSERT_EQ(state.SysopName, scanned) << "'" << text << "'";
    }
  }
}

// The reader's byte-state table, one byte at a time.
std::vector<std::string> NaiveLines(std::string_view file) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < file.size() && file[at] != '\x1a') {
    std::string line;
    bool after_lf = false;
    bool ended = false;
    for (;;) {
      if (at == file.size()) { ended = true; break; }
      const char c = file[at++];
      if (c == '\x1a') { ended = true; break; }
      if (c == '\r' && !after_lf) {
        if (at < file.size() && file[at] == '\n') ++at;
        break;
      }
      after_lf = c == '\n';
      if (c != '\0') line += c;
    }
    lines.push_back(line);
    if (ended) break;
  }
  return lines;
}

TEST(FastPaths, TheReaderFindsEachSpecialByteAtEveryPlaceInAWord) {
  for (const char special : {'\r', '\n', '\0', '\x1a'}) {
    for (std::size_t before = 0; before <= 17; ++before) {
      for (const std::string_view after : {"", "y", "\r", "\n\r", "yyyyyyyyy\r\n", "\n\nq\r\n"}) {
        const std::string file = std::string(before, 'x') + special + std::string(after) + "zz\r\nlast";
        MemoryFileSystem files;
        files.AddFile("list.txt", file);
        TextFileReader reader(files);
        const int handle = reader.OpenTextFile("list.txt");
        std::vector<std::string> lines;
        Text line;
        while (!reader.AtTextEnd(handle)) {
          reader.ReadTextLine(handle, line);
          lines.push_back(line);
        }
        ASSERT_EQ(lines, NaiveLines(file)) << static_cast<int>(special) << " after " << before << " bytes";
      }
    }
  }
}

TEST(FastPaths, KeywordTestsAgreeWithSearchingTheWindow) {
  // Windows of nine bytes and fewer drawn from the keywords' own bytes, each line
  // followed by enough fields that no scan fails.
  const std::vector<std::string_view> tokens = {";A ", ";", ",", "DOWN,", "zone,", "Zone", "REGION,",
                                                "Host,", "HOST", "1", "x", "\t", "Hub,", "ON,"};
  std::uint64_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::size_t>(seed >> 33);
  };
  BenchWorld world;
  std::vector<std::string> heads;
  world.files.page_heads = &heads;
  CopyHeader(world.session);
  for (int round = 0; round < 20000; ++round) {
    std::string head;
    const std::size_t count = next() % 5;
    for (std::size_t i = 0; i < count; ++i) head += tokens[next() % tokens.size()];
    const std::string line = head + ",1,B,P,S,T,9600,CM";

    const std::string trimmed(LTrim(RTrim(line)));
    const std::string window = UCase(Left(trimmed, 9));
    const auto holds = [&window](std::string_view text) { return window.find(text) != std::string::npos; };
    std::vector<std::string> expected;
    if (holds(";A ")) expected.push_back("<TR><TD colsp");
    if (!holds(";") && !holds("DOWN,")) {
      const bool zone = holds("ZONE,");
      if (zone) expected.push_back("<tr><td>Zone ");
      if (!holds("REGION,")) {
        if (holds("HOST,")) expected.push_back("<tr><td>Host ");
        if (window.substr(0, 3).find(',') != std::string::npos) expected.push_back("node");
      }
    }

    heads.clear();
    world.session.state.CurrentLine = line;
    DispatchLine(world.session);
    for (std::string& written : heads)
      if (written != "<TR><TD colsp" && written != "<tr><td>Zone " && written != "<tr><td>Host ") written = "node";
    ASSERT_EQ(heads, expected) << "line '" << line << "'";
  }
}

}  // namespace
}  // namespace tabulon::bench
