#include "files/nodelist_crc.h"

#include <array>
#include <cstring>

namespace tabulon {
namespace {

constexpr char kEndOfData = '\x1a';
// Line 1 of a real list is under 100 bytes; a longer one is kept to this many, which
// holds any stated checksum's ending with room to spare (the reader refuses longer lines).
constexpr std::size_t kFirstLineLimit = 32767;

constexpr std::array<std::uint16_t, 256> MakeTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    std::uint16_t crc = static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    table[byte] = crc;
  }
  return table;
}

constexpr std::array<std::uint16_t, 256> kTable = MakeTable();

bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

std::uint16_t Crc16Xmodem(std::uint16_t crc, std::string_view bytes) {
  for (const char byte : bytes)
    crc = static_cast<std::uint16_t>(
        (crc << 8) ^ kTable[((crc >> 8) ^ static_cast<unsigned char>(byte)) & 0xff]);
  return crc;
}

std::optional<std::uint32_t> StatedChecksum(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && line[end - 1] == ' ') --end;
  std::size_t start = end;
  while (start > 0 && IsDigit(line[start - 1])) --start;
  const std::size_t digits = end - start;
  if (digits < 1 || digits > 5) return std::nullopt;
  std::size_t colon = start;
  while (colon > 0 && line[colon - 1] == ' ') --colon;
  if (colon == 0 || line[colon - 1] != ':') return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = start; i < end; ++i) value = value * 10 + (line[i] - '0');
  return value;
}

void NodelistChecksum::Feed(const char* bytes, std::size_t size) {
  std::size_t next = 0;
  while (next < size && phase_ != Phase::kEnded) {
    const char byte = bytes[next];
    switch (phase_) {
      case Phase::kFirstLine:
        ++next;
        if (byte == '\r') {
          phase_ = Phase::kAfterCr;
        } else if (byte == '\n') {
          phase_ = Phase::kData;
        } else if (byte == kEndOfData) {
          phase_ = Phase::kEnded;
        } else if (byte != '\0' && first_line_.size() < kFirstLineLimit) {
          first_line_ += byte;
        }
        break;
      case Phase::kAfterCr:
        if (byte == '\n') ++next;  // CR LF is one line end; any other byte is data
        phase_ = Phase::kData;
        break;
      case Phase::kData: {
        // The data runs to the first 0x1A in this piece, or to its end.
        const void* const stop = std::memchr(bytes + next, kEndOfData, size - next);
        const std::size_t run_end =
            stop == nullptr ? size
                            : static_cast<std::size_t>(static_cast<const char*>(stop) - bytes);
        crc_ = Crc16Xmodem(crc_, std::string_view(bytes + next, run_end - next));
        next = run_end;
        if (stop != nullptr) phase_ = Phase::kEnded;
        break;
      }
      case Phase::kEnded:
        break;
    }
  }
}

bool NodelistChecksum::Matches() const {
  const std::optional<std::uint32_t> expected = stated();
  return !expected || *expected == crc_;
}

}  // namespace tabulon
