// The nodelist checksum: the CRC itself, the number line 1 states, and the check over a
// fixture list in its good form and as downloads and tools damage or change it.
#include "files/nodelist_crc.h"

#include <gtest/gtest.h>

#include <string>

#include "files/nodelist_input.h"
#include "support/nodelist_checksum.h"
#include "support/plain_lists_only.h"
#include "support/string_source.h"

namespace tabulon {
namespace {

using namespace std::string_literals;
using testing::WithChecksum;

TEST(NodelistCrc, IsTheXmodemCrc) {
  // 0x31C3 is the published check value of this CRC for these nine digits, so it pins polynomial,
  // bit order and starting value at once.
  EXPECT_EQ(Crc16Xmodem(0, "123456789"), 0x31C3);
  EXPECT_EQ(Crc16Xmodem(0, ""), 0);
  EXPECT_EQ(Crc16Xmodem(Crc16Xmodem(0, "1234"), "56789"), 0x31C3) << "carried on piece by piece";
  // Every length and start, so that each way through the eight-byte steps is taken, and
  // carried on from a CRC that is not 0 as one byte at a time carries it.
  std::string bytes = "\0\r\n\x1a\xff\x80 Some_BBS,1-555"s;
  // 37 is odd, so the 200 steps give 200 different bytes modulo 256, many of them above 0x7f,
  // where a char that is signed would spoil a table index.
  for (int i = 0; i < 200; ++i) bytes += static_cast<char>(i * 37 + 11);
  // Starts 0 to 8 cover every offset within eight bytes and come round to the first again; the
  // sizes run from empty to all that is left.
  for (std::size_t start = 0; start < 9; ++start)
    for (std::size_t size = 0; start + size <= bytes.size(); ++size) {
      const std::string_view piece = std::string_view(bytes).substr(start, size);
      ASSERT_EQ(Crc16Xmodem(0, piece), testing::XmodemCrc(piece)) << start << "+" << size;
      // A piece of size 0 leaves this value as it is, so an empty piece must hand back the CRC it
      // was given.
      std::uint16_t by_bytes = 0x1d0f;
      for (std::size_t i = 0; i < piece.size(); ++i)
        by_bytes = Crc16Xmodem(by_bytes, piece.substr(i, 1));
      ASSERT_EQ(Crc16Xmodem(0x1d0f, piece), by_bytes) << start << "+" << size;
    }
}

TEST(NodelistCrc, LineOneStatesANumberAfterAColonAtItsEnd) {
  const struct {
    const char* line;
    // Wider than the 16-bit CRC because 99999 is still read as stated; it is the comparison that
    // can never succeed. Leading zeros do not make a number octal: 00042 is 42.
    std::optional<std::uint32_t> stated;
  } cases[] = {
      {";A Corvale Nodelist for Friday -- Day number 233 : 18117", 18117},
      {";A Day number 233 :18117", 18117},
      {";A Day number 233 :   00042   ", 42},
      {";A Day number 233 : 7", 7},
      {";A Day number 233 : 99999", 99999},
      {";A Day number 233 : 123456", std::nullopt},  // six digits
      {";A Day number 233 : ", std::nullopt},
      {";A Day number 233 : 12a45", std::nullopt},
      {";A Day number 233 18117", std::nullopt},
      {";A Day number 233 :\t18117", std::nullopt},  // only blanks count
      {"18117", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(StatedChecksum(c.line), c.stated) << c.line;
}

// A template: WithChecksum puts the real number where 00000 stands. The cases below cut and
// replace exact pieces of this text, so a change of wording here can turn a replacement into no
// change at all.
const std::string kList =
    ";A Corvale Nodelist for Friday, August 21, 2026 -- Day number 233 : 00000\r\n"
    ";A\r\n"
    "Zone,7,Corvale_Zone,Some_Place,Zed_Coord,1-555-555-0001,9600,CM\r\n"
    "Host,700,Corvale_Net,Some_City,Hal_Host,1-555-555-0700,9600,CM\r\n"
    ",1,First_BBS,Some_Town,Sys_One,1-555-555-0701,9600,CM\r\n"
    ",2,Second_BBS,Some_Town,Sys_Two,1-555-555-0702,9600,CM\r\n"
    "\x1a";

// Goes on after the text just put in, so `to` may contain `from` without being replaced again.
// `from` must not be empty, as it would be found at every position and the loop would not end.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Whether the list's bytes, fed in pieces of `piece`, give what its line 1 states.
bool Matches(const std::string& list, std::size_t piece) {
  // A new object for each run, since the sum carries over from one Feed to the next. `piece` must
  // be above 0 or the loop stands still.
  NodelistChecksum checksum;
  for (std::size_t at = 0; at < list.size(); at += piece)
    checksum.Feed(list.data() + at, std::min(piece, list.size() - at));
  return checksum.Matches();
}

TEST(NodelistCrc, TheDataAfterLineOneMustGiveTheStatedNumber) {
  const std::string good = WithChecksum(kList);
  // Guards the cases below: if stamping changed nothing, they would compare against the 00000 of
  // the template.
  ASSERT_NE(good, kList);
  // Ends before the second node, so both that line and the 0x1A are gone; one case puts the 0x1A
  // back, to show that a proper end mark does not hide missing lines.
  const std::string cut = good.substr(0, good.find(",2,Second"));
  const struct {
    const char* what;
    std::string list;
    // Two numbers are accepted: that of the data as it stands, and that of the data with each line
    // end counted as CR LF. Hence an LF copy passes with either stamp, while LF CR counts as two
    // ends, adds an empty line and fails.
    bool matches;
  } cases[] = {
      {"correct", good, true},
      {"one byte changed", Replaced(good, "First_BBS", "First_BBZ"), false},
      {"a line dropped",
       Replaced(good, ",2,Second_BBS,Some_Town,Sys_Two,1-555-555-0702,9600,CM\r\n", ""), false},
      {"cut short with its 0x1A", cut + "\x1a", false},
      {"cut short without it", cut, false},
      {"without its 0x1A", good.substr(0, good.size() - 1), true},
      {"bytes after the 0x1A", good + "garbage,after,the,end\r\n", true},
      {"LF line ends, stamped", WithChecksum(Replaced(kList, "\r\n", "\n")), true},
      {"LF line ends, the CR LF number", Replaced(good, "\r\n", "\n"), true},
      {"LF line ends, one byte changed",
       Replaced(Replaced(good, "\r\n", "\n"), "First_BBS", "First_BBZ"), false},
      {"CR line ends, stamped", WithChecksum(Replaced(kList, "\r\n", "\r")), true},
      {"CR line ends, the CR LF number", Replaced(good, "\r\n", "\r"), true},
      {"line ends mixed, the CR LF number", Replaced(good, "CM\r\nHost", "CM\nHost"), true},
      {"the last line ended by a CR alone", Replaced(good, "CM\r\n\x1a", "CM\r\x1a"), true},
      {"an LF CR pair is two line ends", Replaced(good, "CM\r\nHost", "CM\n\rHost"), false},
      {"blanks after the number", Replaced(good, "\r\n;A\r\n", "   \r\n;A\r\n"), true},
      {"NUL bytes in the data, stamped",
       WithChecksum(std::string(kList).insert(kList.find("Host"), 3, '\0')), true},
      {"NUL bytes in the data count", std::string(good).insert(good.find("Host"), 1, '\0'), false},
      {"a NUL in line 1 does not", std::string(good).insert(3, 1, '\0'), true},
      {"no number in line 1: no check", Replaced(kList, " : 00000", ""), true},
      {"a number past 65535 never matches", Replaced(kList, " : 00000", " : 99999"), false},
  };
  // Pieces of 1 part every CR from its LF, pieces of 7 cut at shifting places, and size + 1 feeds
  // the whole list in one call; the answer must not depend on where a piece ends.
  for (const auto& c : cases)
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, c.list.size() + 1})
      EXPECT_EQ(Matches(c.list, piece), c.matches) << c.what << ", in pieces of " << piece;
}

// What a mismatch tells is the number of the list as distributed, with CR LF line ends,
// whatever line ends the copy read has.
TEST(NodelistCrc, TheCrLfFormIsTheOneAMismatchGives) {
  const std::string changed = Replaced(WithChecksum(kList), "First_BBS", "First_BBZ");
  const auto fed = [](const std::string& list) {
    NodelistChecksum checksum;
    checksum.Feed(list.data(), list.size());
    return checksum;
  };
  // With CR LF ends the data as read is already the distributed form, so both numbers agree here
  // and this one serves as the reference for the copies.
  const std::uint16_t distributed = fed(changed).computed();
  EXPECT_EQ(fed(changed).computed_crlf(), distributed);
  for (const char* end : {"\n", "\r"}) {
    const NodelistChecksum copy = fed(Replaced(changed, "\r\n", end));
    EXPECT_FALSE(copy.Matches());
    EXPECT_EQ(copy.computed_crlf(), distributed) << "line ends " << (end[0] == '\n' ? "LF" : "CR");
    // Shows that the two sums are kept apart; were they one, the line above could pass without any
    // line end being converted.
    EXPECT_NE(copy.computed(), distributed);
  }
}

TEST(NodelistCrc, TheInputChecksWhatTheReaderIsHanded) {
  const std::string good = WithChecksum(kList);
  NodelistInput input(std::make_unique<testing::StringSource>(good, 5), "nodelist.233",
                      "nodelist.*", testing::PlainListsOnly());
  // Read to the end first: the checksum is complete only once all bytes have passed through. The
  // reader must also get them unaltered, 0x1A included.
  EXPECT_EQ(testing::ReadAll(input, 3), good);
  EXPECT_TRUE(input.checksum().Matches());
  // Matches() is true as well for a list that states no number, so this shows that a number was
  // found and compared.
  EXPECT_EQ(input.checksum().stated(), input.checksum().computed());
}

}  // namespace
}  // namespace tabulon
