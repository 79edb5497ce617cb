#include "archives/seven_zip_header.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "common/little_endian.h"
#include "files/nodelist_input.h"

namespace tabulon {
namespace {

constexpr std::string_view kSignature("7z\xBC\xAF\x27\x1C", 6);
constexpr std::size_t kSignatureHeader = 32;
// More coders or streams in one folder than the archiver writes.
constexpr std::uint64_t kMostInFolder = 64;

constexpr unsigned char kEnd = 0x00;
constexpr unsigned char kHeader = 0x01;
constexpr unsigned char kArchiveProperties = 0x02;
constexpr unsigned char kMainStreamsInfo = 0x04;
constexpr unsigned char kFilesInfo = 0x05;
constexpr unsigned char kPackInfo = 0x06;
constexpr unsigned char kUnpackInfo = 0x07;
constexpr unsigned char kSubStreamsInfo = 0x08;
constexpr unsigned char kSize = 0x09;
constexpr unsigned char kCrc = 0x0A;
constexpr unsigned char kFolder = 0x0B;
constexpr unsigned char kUnpackSize = 0x0C;
constexpr unsigned char kNumUnpackStream = 0x0D;
constexpr unsigned char kEncodedHeader = 0x17;

std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char byte : bytes) {
    crc ^= static_cast<unsigned char>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// The description read from its front. Reading past its end marks it failed and gives
// zeros, so a parse runs straight on and looks at `failed` where it decides.
struct Cursor {
  std::string_view rest;
  bool failed = false;

  unsigned char Byte() {
    if (rest.empty()) {
      failed = true;
      return 0;
    }
    const auto byte = static_cast<unsigned char>(rest.front());
    rest.remove_prefix(1);
    return byte;
  }
  // A number of one to nine bytes: the first byte's leading one bits count the bytes
  // that follow (low byte first), its remaining bits are the top of the value.
  std::uint64_t Number() {
    const unsigned char first = Byte();
    std::uint64_t value = 0;
    unsigned char mask = 0x80;
    for (int i = 0; i < 8; ++i, mask >>= 1) {
      if ((first & mask) == 0) return value | std::uint64_t{first & (mask - 1u)} << (8 * i);
      value |= std::uint64_t{Byte()} << (8 * i);
    }
    return value;
  }
  void Skip(std::uint64_t count) {
    if (count > rest.size()) {
      failed = true;
      rest = {};
    } else {
      rest.remove_prefix(static_cast<std::size_t>(count));
    }
  }
  // CRCs of `count` streams: a flag that all are given, else one bit for each, then
  // four bytes for each one given. Which are given, for a count the bytes bound.
  std::vector<bool> Digests(std::uint64_t count) {
    std::vector<bool> given(count, true);
    if (Byte() == 0) {
      unsigned char bits = 0;
      for (std::uint64_t i = 0; i < count && !failed; ++i) {
        if (i % 8 == 0) bits = Byte();
        given[i] = (bits >> (7 - i % 8) & 1) != 0;
      }
    }
    Skip(4 * static_cast<std::uint64_t>(std::count(given.begin(), given.end(), true)));
    return given;
  }
  // The same for a count as stated, however large.
  void SkipDigests(std::uint64_t count) {
    std::uint64_t given = count;
    if (Byte() == 0) {
      given = 0;
      unsigned char bits = 0;
      for (std::uint64_t i = 0; i < count && !failed; ++i) {
        if (i % 8 == 0) bits = Byte();
        given += bits >> (7 - i % 8) & 1;
      }
    }
    if (given > rest.size() / 4) failed = true;
    Skip(given * 4);
  }
};

// How a folder's coders connect: how many streams come out of them, which of those is
// bound to no other coder's input (the folder's unpacked data, the last such as the
// archive library takes it), and whether its CRC is given. Kept small: a made-up header
// may list a folder in every three of its bytes.
struct Folder {
  std::uint16_t outputs = 0;
  std::uint16_t unpacked = 0;
  bool digest = false;
};
static_assert(kMostInFolder * kMostInFolder <= std::numeric_limits<std::uint16_t>::max());

std::optional<Folder> ReadFolder(Cursor& cursor) {
  const std::uint64_t coders = cursor.Number();
  if (coders == 0 || coders > kMostInFolder) return std::nullopt;
  std::uint64_t inputs = 0;
  Folder folder;
  for (std::uint64_t i = 0; i < coders && !cursor.failed; ++i) {
    const unsigned char flags = cursor.Byte();
    if (flags & 0x80) return std::nullopt;  // alternative methods: never written
    cursor.Skip(flags & 0x0F);              // the method's id
    std::uint64_t in = 1, out = 1;
    if (flags & 0x10) {
      in = cursor.Number();
      out = cursor.Number();
      if (in > kMostInFolder || out > kMostInFolder) return std::nullopt;
    }
    if (flags & 0x20) cursor.Skip(cursor.Number());  // the method's properties
    inputs += in;
    folder.outputs = static_cast<std::uint16_t>(folder.outputs + out);
  }
  if (cursor.failed || folder.outputs == 0) return std::nullopt;
  const std::uint64_t pairs = folder.outputs - 1;
  if (inputs < pairs) return std::nullopt;
  std::vector<bool> bound(folder.outputs);
  for (std::uint64_t i = 0; i < pairs; ++i) {
    cursor.Number();  // the input it feeds
    const std::uint64_t output = cursor.Number();
    if (output >= folder.outputs) return std::nullopt;
    bound[output] = true;
  }
  if (inputs - pairs > 1)
    for (std::uint64_t i = 0; i < inputs - pairs; ++i) cursor.Number();  // packed streams
  const auto unbound = std::find(bound.rbegin(), bound.rend(), false);
  if (unbound == bound.rend() || cursor.failed) return std::nullopt;
  folder.unpacked = static_cast<std::uint16_t>(bound.rend() - unbound - 1);
  return folder;
}

std::uint64_t Add(std::uint64_t a, std::uint64_t b) {
  return b > std::numeric_limits<std::uint64_t>::max() - a
             ? std::numeric_limits<std::uint64_t>::max()
             : a + b;
}

// A streams info: where the packed streams are, the folders that unpack them, and the
// streams each folder's data is split into (the members' data).
struct StreamsInfo {
  std::uint64_t pack_streams = 0;
  std::vector<Folder> folders;
  std::uint64_t unpacked = 0;  // the folders' unpacked data, all told
  bool sub_streams = false;
  std::uint64_t unpack_streams = 0;
};

bool ReadPackInfo(Cursor& cursor, StreamsInfo& info) {
  cursor.Number();  // where the packed streams begin
  info.pack_streams = cursor.Number();
  // Without their sizes the library cannot place the streams, and refuses them.
  if (info.pack_streams == 0 || cursor.Byte() != kSize) return false;
  for (std::uint64_t i = 0; i < info.pack_streams && !cursor.failed; ++i) cursor.Number();
  unsigned char property = cursor.Byte();
  if (property == kCrc) {
    cursor.SkipDigests(info.pack_streams);
    property = cursor.Byte();
  }
  return property == kEnd;
}

bool ReadUnpackInfo(Cursor& cursor, StreamsInfo& info) {
  if (cursor.Byte() != kFolder) return false;
  const std::uint64_t count = cursor.Number();
  if (count > cursor.rest.size()) return false;
  const unsigned char external = cursor.Byte();
  if (external == 1) {  // folders described elsewhere: the library takes only none so
    cursor.Number();
    if (count != 0) return false;
  } else if (external != 0) {
    return false;
  }
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::optional<Folder> folder = ReadFolder(cursor);
    if (!folder) return false;
    info.folders.push_back(*folder);
  }
  if (cursor.Byte() != kUnpackSize) return false;
  for (const Folder& folder : info.folders) {
    for (std::uint64_t output = 0; output < folder.outputs; ++output) {
      const std::uint64_t size = cursor.Number();
      if (output == folder.unpacked) info.unpacked = Add(info.unpacked, size);
    }
  }
  unsigned char property = cursor.Byte();
  if (property == kCrc) {
    if (count == 0) return false;
    const std::vector<bool> given = cursor.Digests(count);
    for (std::uint64_t i = 0; i < count; ++i) info.folders[i].digest = given[i];
    property = cursor.Byte();
  }
  return property == kEnd;
}

bool ReadSubStreamsInfo(Cursor& cursor, StreamsInfo& info) {
  info.sub_streams = true;
  std::vector<std::uint64_t> streams(info.folders.size(), 1);
  unsigned char property = cursor.Byte();
  if (property == kNumUnpackStream) {
    for (std::uint64_t& count : streams) count = cursor.Number();
    property = cursor.Byte();
  }
  for (const std::uint64_t count : streams) info.unpack_streams = Add(info.unpack_streams, count);
  if (property == kSize) {
    for (const std::uint64_t count : streams)
      for (std::uint64_t i = 1; i < count && !cursor.failed; ++i) cursor.Number();
    property = cursor.Byte();
  } else if (std::any_of(streams.begin(), streams.end(), [](auto n) { return n > 1; })) {
    return false;  // a split without the sizes of its parts
  }
  // CRCs follow for every stream but a folder's one stream whose CRC the folder gives.
  std::uint64_t digests = 0;
  for (std::size_t i = 0; i < streams.size(); ++i)
    if (streams[i] != 1 || !info.folders[i].digest) digests = Add(digests, streams[i]);
  if (property == kCrc) {
    if (digests == 0) return false;
    cursor.SkipDigests(digests);
    property = cursor.Byte();
  }
  return property == kEnd;
}

// A streams info read from its first property to its end mark, as the archive library
// reads it.
std::optional<StreamsInfo> ReadStreamsInfo(Cursor& cursor) {
  StreamsInfo info;
  unsigned char property = cursor.Byte();
  if (property == kPackInfo) {
    if (!ReadPackInfo(cursor, info)) return std::nullopt;
    property = cursor.Byte();
  }
  if (property == kUnpackInfo) {
    if (!ReadUnpackInfo(cursor, info)) return std::nullopt;
    property = cursor.Byte();
  }
  if (property == kSubStreamsInfo) {
    if (!ReadSubStreamsInfo(cursor, info)) return std::nullopt;
    property = cursor.Byte();
  }
  if (property != kEnd || cursor.failed) return std::nullopt;
  return info;
}

// The unpacked size a packed header's description states: each folder's unpacked data.
std::optional<std::uint64_t> UnpackedSize(std::string_view description) {
  Cursor cursor{description};
  if (cursor.Byte() != kEncodedHeader) return std::nullopt;
  const std::optional<StreamsInfo> info = ReadStreamsInfo(cursor);
  if (!info) return std::nullopt;
  return info->unpacked;
}

}  // namespace

std::optional<SevenZipNextHeader> ReadSevenZipNextHeader(ByteSource& archive, std::uint64_t most) {
  std::optional<SevenZipNextHeader> next;
  if (archive.Seek(0, SEEK_SET)) {
    const std::string start = ReadHead(archive, kSignatureHeader);
    if (start.size() == kSignatureHeader && start.starts_with(kSignature) &&
        Crc32(std::string_view(start).substr(12)) == LittleEndian(start, 8, 4)) {
      next.emplace();
      next->offset = LittleEndian(start, 12, 8);
      const std::uint64_t size = LittleEndian(start, 20, 8);
      next->unpacked = size;
      if (size != 0 && size <= most) {
        const bool placed =
            next->offset <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) -
                                kSignatureHeader &&
            archive.Seek(static_cast<std::int64_t>(next->offset + kSignatureHeader), SEEK_SET);
        next->bytes = placed ? ReadHead(archive, static_cast<std::size_t>(size)) : std::string();
        const unsigned char first = next->bytes.empty() ? 0 : next->bytes.front();
        if (next->bytes.size() < size || Crc32(next->bytes) != LittleEndian(start, 28, 4) ||
            (first != kHeader && first != kEncodedHeader)) {
          next.reset();
        } else if (first == kEncodedHeader) {
          next->packed = true;
          const std::optional<std::uint64_t> unpacked = UnpackedSize(next->bytes);
          next->unpacked = unpacked ? std::optional(std::max(size, *unpacked)) : std::nullopt;
        }
      }
    }
  }
  archive.Seek(0, SEEK_SET);
  return next;
}

std::optional<std::string> SevenZipHeaderAsMember(std::string_view description) {
  Cursor cursor{description};
  if (cursor.Byte() != kEncodedHeader) return std::nullopt;
  const std::optional<StreamsInfo> info = ReadStreamsInfo(cursor);
  if (!info || info->folders.empty() || info->sub_streams) return std::nullopt;
  const std::size_t end = description.size() - cursor.rest.size();
  // The header: its main streams info is the description's own without its end mark,
  // then an empty sub-streams info (one stream for each folder) and that end mark.
  using namespace std::string_view_literals;
  std::string header = "\x01\x04";
  header += description.substr(1, end - 2);
  header += "\x08\x00\x00"sv;
  // The files info: one member, and its name in UTF-16 with its terminator, the names
  // property's size counting the byte before them that says they are given here.
  std::string name;
  for (const char letter : "header"sv) name += {letter, '\0'};
  name += "\x00\x00"sv;
  header += "\x05\x01\x11"sv;
  header += static_cast<char>(1 + name.size());
  header += '\0';
  header += name;
  header += "\x00\x00"sv;  // the end of the files' properties, and of the header
  return header;
}

std::string SevenZipSignatureHeader(std::uint64_t offset, std::string_view header) {
  const auto little = [](std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
  };
  const std::string fields =
      little(offset, 8) + little(header.size(), 8) + little(Crc32(header), 4);
  return std::string(kSignature) + std::string("\x00\x04", 2) + little(Crc32(fields), 4) + fields;
}

std::optional<SevenZipCounts> SevenZipHeaderCounts(std::string_view header) {
  Cursor cursor{header};
  if (cursor.Byte() != kHeader) return std::nullopt;
  SevenZipCounts counts;
  unsigned char property = cursor.Byte();
  if (property == kArchiveProperties) {
    for (unsigned char type = cursor.Byte(); type != kEnd && !cursor.failed; type = cursor.Byte())
      cursor.Skip(cursor.Number());
    property = cursor.Byte();
  }
  if (property == kMainStreamsInfo) {
    const std::optional<StreamsInfo> info = ReadStreamsInfo(cursor);
    if (!info) return std::nullopt;
    counts.folders = info->folders.size();
    counts.pack_streams = info->pack_streams;
    counts.unpack_streams = info->unpack_streams;
    property = cursor.Byte();
  }
  if (property == kFilesInfo)
    counts.members = cursor.Number();
  else if (property != kEnd)
    return std::nullopt;
  if (cursor.failed) return std::nullopt;
  return counts;
}

}  // namespace tabulon
