// The unpacked size of a 7-Zip archive's header, from its signature header and, for a
// packed header, the streams info describing it; an archive whose header is larger than
// the index may take is refused before it is indexed.
#include "archives/seven_zip_header.h"

#include <gtest/gtest.h>

#include <string>

#include "archives/archive_member.h"
#include "common/failure.h"
#include "support/string_source.h"

namespace tabulon {
namespace {

using testing::StringSource;

std::string Little(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xff);
  return out;
}

std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char byte : bytes) {
    crc ^= static_cast<unsigned char>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? crc >> 1 ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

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
// coders and bind pairs), then the sizes of every folder's outputs, and a CRC.
std::string Description(const std::string& folders, std::uint64_t count, const std::string& sizes) {
  return "\x17\x06" + Number(0) + Number(1) + "\x09" + Number(40) + '\0' + "\x07\x0B" +
         Number(count) + '\0' + folders + "\x0C" + sizes + "\x0A\x01" + Little(0x12345678, 4) +
         std::string(2, '\0');
}
std::string OneLzma(std::uint64_t unpacked) {
  return Description(Number(1) + kLzma, 1, Number(unpacked));
}

TEST(SevenZipHeader, TheHeadersUnpackedSize) {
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
  const struct {
    const char* what;
    std::string archive;
    std::optional<std::uint64_t> size;
  } cases[] = {
      {"a plain header", Archive(plain), 300},
      {"a packed header", Archive(OneLzma(3'025'110)), 3'025'110},
      {"a packed header of a nine-byte size", Archive(OneLzma(1ull << 60)), 1ull << 60},
      {"a packed header smaller than its description", Archive(OneLzma(5)), OneLzma(5).size()},
      {"pack info with the CRC of one stream of two",
       Archive("\x17\x06" + Number(0) + Number(2) + "\x09" + Number(30) + Number(10) + "\x0A" +
               '\0' + "\x80" + Little(1, 4) + '\0' + "\x07\x0B" + Number(1) + '\0' + Number(1) +
               kLzma + "\x0C" + Number(90'000) + std::string(2, '\0')),
       90'000},
      {"two coders, the first one's output unbound", Archive(Description(chained, 1, sizes)),
       800'000},
      {"two coders, the second one's output unbound", Archive(Description(reversed, 1, sizes)),
       799'000},
      {"two folders",
       Archive(
           Description(Number(1) + kLzma + Number(1) + kLzma, 2, Number(1'000) + Number(2'000))),
       3'000},
      {"an empty archive", Signature(0, 0, 0), 0},
      {"a next header too large for a description, unread", Signature(0, 70'000, 0), 70'000},
      {"no signature", "PK\x03\x04" + Archive(plain).substr(4), std::nullopt},
      {"a signature header cut short", Archive(plain).substr(0, 20), std::nullopt},
      {"the signature header's CRC wrong",
       Signature(40, plain.size(), Crc32(plain), false) + std::string(40, 'p') + plain,
       std::nullopt},
      {"the next header's CRC wrong",
       Signature(40, plain.size(), Crc32(plain) ^ 1) + std::string(40, 'p') + plain, std::nullopt},
      {"the next header past the end", Archive(plain).substr(0, 32 + 40 + 100), std::nullopt},
      {"the description cut short", Archive(cut), std::nullopt},
      {"folders kept elsewhere", Archive(external), std::nullopt},
      {"an unknown property in the pack info", Archive(unknown), std::nullopt},
      {"a coder with alternative methods", Archive(alternative), std::nullopt},
  };
  for (const auto& c : cases) {
    StringSource source(c.archive, 7);
    char first = 0;
    ASSERT_EQ(source.Read(&first, 1), 1u) << c.what;
    EXPECT_EQ(SevenZipHeaderSize(source), c.size) << c.what;
    ASSERT_EQ(source.Read(&first, 1), 1u) << c.what;
    EXPECT_EQ(first, c.archive[0]) << c.what << ": the archive is left at its start";
  }
}

TEST(SevenZipHeader, AHeaderLargerThanTheIndexTakesIs80) {
  if (!TABULON_READS_ARCHIVES)
    GTEST_SKIP() << "this build reads no archives (libarchive not found)";
  const struct {
    std::uint64_t unpacked;
    bool refused;
  } cases[] = {{512 * 1024, false}, {512 * 1024 + 1, true}, {9'075'118, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unpacked);
    StringSource source(Archive(OneLzma(c.unpacked)));
    try {
      OpenArchiveMember(source, "in/NODELIST.7Z", "nodelist.*");
      ADD_FAILURE() << "made-up packed data read as a header";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), 80);
      EXPECT_EQ(failure.path(), "in/NODELIST.7Z");
      const std::string said = "its header lists the members in " + std::to_string(c.unpacked);
      EXPECT_EQ(failure.detail().find(said) != std::string::npos, c.refused) << failure.detail();
    }
  }
}

}  // namespace
}  // namespace tabulon
