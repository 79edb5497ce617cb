#include "archives/seven_zip_header.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "files/nodelist_input.h"

namespace tabulon {
namespace {

constexpr std::string_view kSignature("7z\xBC\xAF\x27\x1C", 6);
constexpr std::size_t kSignatureHeader = 32;
// A packed header's description takes some forty bytes; a larger next header is taken
// at its own size, unread.
constexpr std::uint64_t kDescriptionRead = 64 * 1024;
// More coders or streams in one folder than the archiver writes.
constexpr std::uint64_t kMostInFolder = 64;

constexpr unsigned char kEnd = 0x00;
constexpr unsigned char kHeader = 0x01;
constexpr unsigned char kPackInfo = 0x06;
constexpr unsigned char kUnpackInfo = 0x07;
constexpr unsigned char kSize = 0x09;
constexpr unsigned char kCrc = 0x0A;
constexpr unsigned char kFolder = 0x0B;
constexpr unsigned char kUnpackSize = 0x0C;
constexpr unsigned char kEncodedHeader = 0x17;

std::uint64_t Little(std::string_view bytes, std::size_t at, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = size; i-- > 0;)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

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
  // four bytes for each one given.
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

// How a folder's coders connect: how many streams come out of them, and which of those
// is bound to no other coder's input, the folder's unpacked data.
struct Folder {
  std::uint64_t outputs = 0;
  std::uint64_t unpacked = 0;
};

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
    folder.outputs += out;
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
  folder.unpacked =
      static_cast<std::uint64_t>(std::find(bound.begin(), bound.end(), false) - bound.begin());
  if (folder.unpacked == folder.outputs || cursor.failed) return std::nullopt;
  return folder;
}

// The unpacked size that a packed header's description states: its pack info, then its
// folders and the sizes of their every output, of which each folder's unpacked one counts.
std::optional<std::uint64_t> UnpackedSize(std::string_view description) {
  Cursor cursor{description};
  if (cursor.Byte() != kEncodedHeader) return std::nullopt;
  unsigned char property = cursor.Byte();
  if (property == kPackInfo) {
    cursor.Number();  // where the packed streams begin
    const std::uint64_t streams = cursor.Number();
    for (property = cursor.Byte(); property != kEnd && !cursor.failed; property = cursor.Byte()) {
      if (property == kSize) {
        for (std::uint64_t i = 0; i < streams && !cursor.failed; ++i) cursor.Number();
      } else if (property == kCrc) {
        cursor.SkipDigests(streams);
      } else {
        return std::nullopt;
      }
    }
    property = cursor.Byte();
  }
  if (property != kUnpackInfo || cursor.Byte() != kFolder) return std::nullopt;
  const std::uint64_t count = cursor.Number();
  // Folders described elsewhere, or more than the description could hold.
  if (cursor.Byte() != 0 || count > description.size()) return std::nullopt;
  std::vector<Folder> folders;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::optional<Folder> folder = ReadFolder(cursor);
    if (!folder) return std::nullopt;
    folders.push_back(*folder);
  }
  if (cursor.Byte() != kUnpackSize) return std::nullopt;
  std::uint64_t total = 0;
  for (const Folder& folder : folders) {
    for (std::uint64_t output = 0; output < folder.outputs; ++output) {
      const std::uint64_t size = cursor.Number();
      if (output == folder.unpacked)
        total = size > std::numeric_limits<std::uint64_t>::max() - total
                    ? std::numeric_limits<std::uint64_t>::max()
                    : total + size;
    }
  }
  if (cursor.failed) return std::nullopt;
  return total;
}

std::optional<std::uint64_t> HeaderSize(ByteSource& archive) {
  if (!archive.Seek(0, SEEK_SET)) return std::nullopt;
  const std::string start = ReadHead(archive, kSignatureHeader);
  if (start.size() < kSignatureHeader || !start.starts_with(kSignature) ||
      Crc32(std::string_view(start).substr(12)) != Little(start, 8, 4))
    return std::nullopt;
  const std::uint64_t offset = Little(start, 12, 8);
  const std::uint64_t size = Little(start, 20, 8);
  if (size == 0 || size > kDescriptionRead) return size;
  if (offset >
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) - kSignatureHeader ||
      !archive.Seek(static_cast<std::int64_t>(offset + kSignatureHeader), SEEK_SET))
    return std::nullopt;
  const std::string next = ReadHead(archive, static_cast<std::size_t>(size));
  if (next.size() < size || Crc32(next) != Little(start, 28, 4)) return std::nullopt;
  if (static_cast<unsigned char>(next.front()) == kHeader) return size;
  const std::optional<std::uint64_t> unpacked = UnpackedSize(next);
  if (!unpacked) return std::nullopt;
  return std::max(size, *unpacked);
}

}  // namespace

std::optional<std::uint64_t> SevenZipHeaderSize(ByteSource& archive) {
  const std::optional<std::uint64_t> size = HeaderSize(archive);
  archive.Seek(0, SEEK_SET);
  return size;
}

}  // namespace tabulon
