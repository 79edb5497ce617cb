// A 7-Zip archive's header read before the archive library indexes it: where it is,
// what it unpacks to, what it lists; an archive whose header lists more than the index
// may take is refused, whatever packed its header.
#include "archives/seven_zip_header.h"

#include <gtest/gtest.h>

#include <string>

#include "archives/archive_member.h"
#include "common/failure.h"
#include "support/archive_bytes.h"
#include "support/string_source.h"
#include "support/temp_dir.h"

namespace tabulon {
namespace {

using testing::Crc32;
using testing::Little;
using testing::ReadAll;
using testing::StringSource;

// A number as the archive writes it: as many leading one bits in the first byte as
// bytes follow, low byte first, the top of the value in the first byte's other bits.
std::string Number(std::uint64_t value) {
  for (int extra = 0; extra < 8; ++extra) {
    if (value >> (7 * extra + 7) == 0)
      return static_cast<char>((0xFF00 >> extra & 0xFF) | value >> (8 * extra)) +
             Little(value, extra);
  }
  return '\xFF' + Little(value, 8);
}

// The signature header for a next header of `size` bytes and CRC `crc` that begins
// `offset` bytes after it; `start_crc` puts a wrong CRC of its own in.
std::string Signature(std::uint64_t offset, std::uint64_t size, std::uint32_t crc,
                      bool start_crc = true) {
  const std::string fields = Little(offset, 8) + Little(size, 8) + Little(crc, 4);
  return std::string("7z\xBC\xAF\x27\x1C\x00\x04", 8) +
         Little(Crc32(fields) ^ (start_crc ? 0 : 1), 4) + fields;
}

// An archive of `packed` bytes of packed streams and then `next`, its next header.
std::string Archive(const std::string& next, const std::string& packed = std::string(40, 'p')) {
  return Signature(packed.size(), next.size(), Crc32(next)) + packed + next;
}

const std::string kLzma = std::string("\x23\x03\x01\x01\x05\x5D\x00\x00\x10\x00", 10);
const std::string kBcj = std::string("\x04\x03\x03\x01\x03", 5);

// A packed header's description: one packed stream of 40 bytes, `folders` (each its
// coders and bind pairs), then the sizes of every folder's outputs, and their CRCs.
std::string Description(const std::string& folders, std::uint64_t count, const std::string& sizes) {
  return "\x17\x06" + Number(0) + Number(1) + "\x09" + Number(40) + '\0' + "\x07\x0B" +
         Number(count) + '\0' + folders + "\x0C" + sizes + "\x0A\x01" +
         std::string(4 * count, 'c') + std::string(2, '\0');
}
std::string OneLzma(std::uint64_t unpacked) {
  return Description(Number(1) + kLzma, 1, Number(unpacked));
}

TEST(SevenZipHeader, TheNextHeaderIsFoundAndWhatItUnpacksToTold) {
  const std::string plain = "\x01\x04" + std::string(298, 'h');
  // BCJ fed by LZMA: the pair binds LZMA's output (1) to BCJ's input (0), BCJ's output
  // (0) is the header; bound the other way round, LZMA's is.
  const std::string chained = Number(2) + kBcj + kLzma + Number(0) + Number(1);
  const std::string reversed = Number(2) + kBcj + kLzma + Number(0) + Number(0);
  const std::string sizes = Number(800'000) + Number(799'000);
  std::string external = OneLzma(3'000'000);
  external[external.find("\x07\x0B") + 3] = '\x01';
  std::string unknown = OneLzma(3'000'000);
  unknown[unknown.find('\x09')] = '\x0E';
  std::string alternative = OneLzma(3'000'000);
  alternative[alternative.find('\x23')] = '\xA3';
  const std::string described = OneLzma(3'000'000);
  const std::string cut = described.substr(0, described.find('\x0C') + 2);
  constexpr auto kNone = std::nullopt;
  const struct {
    const char* what;
    std::string archive;
    bool found;
    std::optional<std::uint64_t> unpacked;
    bool packed = true;
  } cases[] = {
      {"a plain header", Archive(plain), true, 300, false},
      {"a packed header", Archive(OneLzma(3'025'110)), true, 3'025'110},
      {"a packed header of a nine-byte size", Archive(OneLzma(1ull << 60)), true, 1ull << 60},
      {"a packed header smaller than its description", Archive(OneLzma(5)), true,
       OneLzma(5).size()},
      {"pack info with the CRC of one stream of two",
       Archive("\x17\x06" + Number(0) + Number(2) + "\x09" + Number(30) + Number(10) + "\x0A" +
               '\0' + "\x80" + Little(1, 4) + '\0' + "\x07\x0B" + Number(1) + '\0' + Number(1) +
               kLzma + "\x0C" + Number(90'000) + std::string(2, '\0')),
       true, 90'000},
      {"two coders, the first one's output unbound", Archive(Description(chained, 1, sizes)), true,
       800'000},
      {"two coders, the second one's output unbound", Archive(Description(reversed, 1, sizes)),
       true, 799'000},
      {"two folders",
       Archive(
           Description(Number(1) + kLzma + Number(1) + kLzma, 2, Number(1'000) + Number(2'000))),
       true, 3'000},
      {"an empty archive", Signature(0, 0, 0), true, 0, false},
      {"a next header larger than asked for, unread", Signature(0, 70'000, 0), true, 70'000, false},
      {"no signature", "PK\x03\x04" + Archive(plain).substr(4), false, kNone},
      {"a signature header cut short", Archive(plain).substr(0, 20), false, kNone},
      {"the signature header's CRC wrong",
       Signature(40, plain.size(), Crc32(plain), false) + std::string(40, 'p') + plain, false,
       kNone},
      {"the next header's CRC wrong",
       Signature(40, plain.size(), Crc32(plain) ^ 1) + std::string(40, 'p') + plain, false, kNone},
      {"a next header neither plain nor packed", Archive("\x02" + plain.substr(1)), false, kNone},
      {"the next header past the end", Archive(plain).substr(0, 32 + 40 + 100), false, kNone},
      {"the description cut short", Archive(cut), true, kNone},
      {"folders kept elsewhere", Archive(external), true, kNone},
      {"an unknown property in the pack info", Archive(unknown), true, kNone},
      {"a coder with alternative methods", Archive(alternative), true, kNone},
  };
  for (const auto& c : cases) {
    StringSource source(c.archive, 7);
    char first = 0;
    ASSERT_EQ(source.Read(&first, 1), 1u) << c.what;
    const std::optional<SevenZipNextHeader> next = ReadSevenZipNextHeader(source, 64 * 1024);
    ASSERT_EQ(next.has_value(), c.found) << c.what;
    if (next) {
      EXPECT_EQ(next->unpacked, c.unpacked) << c.what;
      EXPECT_EQ(next->packed, c.packed) << c.what;
      EXPECT_EQ(next->bytes.empty(), c.archive.size() == 32) << c.what << ": read when asked";
    }
    ASSERT_EQ(source.Read(&first, 1), 1u) << c.what;
    EXPECT_EQ(first, c.archive[0]) << c.what << ": the archive is left at its start";
  }
}

// Plain headers: the members, folders and streams they list, as stated.
TEST(SevenZipHeader, APlainHeaderListsItsMembersFoldersAndStreams) {
  const std::string copy = Number(1) + "\x01" + '\0';  // one coder: copy
  // Two packed streams, two folders of one copy coder, CRCs for both folders; the first
  // folder's data split in three streams (two sizes given, the third the rest), CRCs for
  // those three, the second folder's one stream having its folder's.
  const std::string streams = std::string("\x06", 1) + Number(0) + Number(2) + "\x09" + Number(5) +
                              Number(7) + '\0' + "\x07\x0B" + Number(2) + '\0' + copy + copy +
                              "\x0C" + Number(5) + Number(7) + "\x0A\x01" + std::string(8, 'c') +
                              '\0' + "\x08\x0D" + Number(3) + Number(1) + "\x09" + Number(1) +
                              Number(2) + "\x0A\x01" + std::string(12, 'c') + '\0' + '\0';
  const std::string files = "\x05" + Number(4) + "\x19" + Number(0) + '\0' + '\0';
  const std::string split = std::string("\x06", 1) + Number(0) + Number(1) + "\x09" + Number(5) +
                            '\0' + "\x07\x0B" + Number(1) + '\0' + copy + "\x0C" + Number(5) +
                            '\0' + "\x08\x0D" + Number(2) + '\0' + '\0';
  std::string sizeless = streams;
  sizeless[sizeless.find('\x09')] = '\x0A';
  const struct {
    const char* what;
    std::string header;
    std::optional<SevenZipCounts> counts;
  } cases[] = {
      {"nothing listed", std::string("\x01\x00", 2), SevenZipCounts{}},
      {"members and no streams", "\x01\x05" + Number(4'000'000) + std::string(2, '\0'),
       SevenZipCounts{4'000'000, 0, 0, 0}},
      {"archive properties, skipped",
       "\x01\x02\x19" + Number(3) + "abc" + '\0' + "\x05" + Number(7) + std::string(2, '\0'),
       SevenZipCounts{7, 0, 0, 0}},
      {"streams, then members", "\x01\x04" + streams + files, SevenZipCounts{4, 2, 2, 4}},
      {"streams and no files info", "\x01\x04" + streams + '\0', SevenZipCounts{0, 2, 2, 4}},
      {"more members than the header's bytes describe",
       "\x01\x04" + streams + "\x05" + Number(1ull << 40), SevenZipCounts{1ull << 40, 2, 2, 4}},
      {"no header mark", "\x17\x04" + streams + files, std::nullopt},
      {"additional streams, which the library does not read", "\x01\x03" + streams + files,
       std::nullopt},
      {"cut in the streams", "\x01\x04" + streams.substr(0, 30), std::nullopt},
      {"more packed streams stated than given",
       "\x01\x04\x06" + Number(0) + Number(1ull << 40) + "\x09" + Number(5) + '\0' + '\0',
       std::nullopt},
      {"pack info without sizes", std::string("\x01\x04\x06\x00\x01\x00\x00", 7) + files,
       std::nullopt},
      {"a split without the sizes of its parts", "\x01\x04" + split + files, std::nullopt},
      {"the pack sizes' mark wrong", "\x01\x04" + sizeless + files, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SevenZipHeaderCounts(c.header), c.counts) << c.what;
}

// `count` members, each the data of its own folder of one copy coder and one packed
// stream of a byte: as an archiver writes many small members that it does not pack
// together, their names left out.
std::string FoldersArchive(std::uint64_t count) {
  std::string ones(count, '\x01');
  std::string folders;
  for (std::uint64_t i = 0; i < count; ++i) folders += Number(1) + "\x01" + '\0';
  return Archive("\x01\x04\x06" + Number(0) + Number(count) + "\x09" + ones + '\0' + "\x07\x0B" +
                     Number(count) + '\0' + folders + "\x0C" + ones + '\0' + "\x08" + '\0' + '\0' +
                     "\x05" + Number(count) + std::string(2, '\0'),
                 std::string(count, 'x'));
}

TEST(SevenZipHeader, AHeaderListingMoreThanTheIndexTakesIs80) {
  if (!TABULON_READS_ARCHIVES)
    GTEST_SKIP() << "this build reads no archives (libarchive not found)";
  const std::string empty_members = "\x01\x05" + Number(4'000'000) + "\x0E" + Number(500'000) +
                                    std::string(500'000, '\xFF') + std::string(2, '\0');
  const std::string described = OneLzma(3'000'000);
  const std::string cut = described.substr(0, described.find('\x0C') + 2);
  const struct {
    const char* what;
    std::string archive;
    int error;
    const char* said;  // none where the header passes and the library goes on
  } cases[] = {
      {"a packed header of 512 KiB, its data made up", Archive(OneLzma(512 * 1024)), 80,
       "its header could not be unpacked: "},
      {"a packed header a byte larger", Archive(OneLzma(512 * 1024 + 1)), 80,
       "its header lists the members in 524289 bytes unpacked"},
      {"a packed header of 9 MB", Archive(OneLzma(9'075'118)), 80,
       "its header lists the members in 9075118 bytes unpacked"},
      {"a plain header of 4,000,000 empty members", Archive(empty_members, ""), 80,
       "its header lists 4000000 members, 0 folders and 0 packed streams; indexing them would "
       "take more than 16 MB"},
      // The same header packed by LZMA, in an archive of 227 bytes.
      {"that header packed", testing::ReadFile(TABULON_FIXTURES "/archives/many-empty-members.7z"),
       80, "its header lists 4000000 members, 0 folders and 0 packed streams"},
      {"40,000 members in folders of their own", FoldersArchive(40'000), 53, nullptr},
      {"45,000 members in folders of their own", FoldersArchive(45'000), 80,
       "its header lists 45000 members, 45000 folders and 45000 packed streams"},
      {"an archive of no members, without a header", Signature(0, 0, 0), 53, nullptr},
      {"a packed header whose description is cut", Archive(cut), 80,
       "its header lists its members in a form not read here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StringSource source(c.archive);
    try {
      ReadAll(*OpenArchiveMember(source, "in/NODELIST.7Z", "nodelist.*"));
      ADD_FAILURE() << "a made-up archive read";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), c.error) << failure.detail();
      EXPECT_EQ(failure.path(), "in/NODELIST.7Z");
      if (c.said != nullptr)
        EXPECT_NE(failure.detail().find(c.said), std::string::npos) << failure.detail();
      else
        EXPECT_EQ(failure.detail().find("its header lists"), std::string::npos) << failure.detail();
    }
  }
}

}  // namespace
}  // namespace tabulon
