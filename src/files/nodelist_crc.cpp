#include "files/nodelist_crc.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tabulon {
namespace {

constexpr char kEndOfData = '\x1a';
// Line 1 of a real list is under 100 bytes; a longer one is kept to this many, which
// holds any stated checksum's ending with room to spare (the reader refuses longer lines).
constexpr std::size_t kFirstLineLimit = 32767;

// kTables[k][b]: the CRC of the byte b followed by k zero bytes. kTables[0] is the usual
// byte-at-a-time table; the others let Crc16Xmodem take eight bytes a step ("slicing by
// eight"), which took the checksum from a fifth of a run over a large list to a few percent.
using Tables = std::array<std::array<std::uint16_t, 256>, 8>;

constexpr Tables MakeTables() {
  Tables tables{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    std::uint16_t crc = static_cast<std::uint16_t>(byte << 8);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    tables[0][byte] = crc;
  }
  for (std::size_t k = 1; k < tables.size(); ++k)
    for (unsigned byte = 0; byte < 256; ++byte) {
      const std::uint16_t before = tables[k - 1][byte];
      tables[k][byte] = static_cast<std::uint16_t>((before << 8) ^ tables[0][before >> 8]);
    }
  return tables;
}

constexpr Tables kTables = MakeTables();

bool IsDigit(char byte) { return byte >= '0' && byte <= '9'; }

// Eight bytes a step through the tables, then one at a time.
std::uint16_t TableCrc(std::uint16_t crc, std::string_view bytes) {
  const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8)
    crc = static_cast<std::uint16_t>(
        kTables[7][at(i) ^ (crc >> 8)] ^ kTables[6][at(i + 1) ^ (crc & 0xff)] ^
        kTables[5][at(i + 2)] ^ kTables[4][at(i + 3)] ^ kTables[3][at(i + 4)] ^
        kTables[2][at(i + 5)] ^ kTables[1][at(i + 6)] ^ kTables[0][at(i + 7)]);
  for (; i < bytes.size(); ++i)
    crc = static_cast<std::uint16_t>((crc << 8) ^ kTables[0][(crc >> 8) ^ at(i)]);
  return crc;
}

#if defined(__x86_64__)

// The CRC of a message M is M(x) * x^16 mod P(x), P = x^16 + x^12 + x^5 + 1, the bits
// of each byte highest first. Sixteen bytes at a time, a 128-bit remainder A of the
// bytes so far (A = M mod P) takes the next sixteen bytes B as A * x^128 + B, where
// A * x^128 = A_high * (x^192 mod P) + A_low * (x^128 mod P): two carry-less multiplies
// by 16-bit constants. The CRC of all the bytes is then the CRC of A's sixteen bytes.
// This took the checksum from about 12% of a run over a large list to under 1%.
constexpr std::uint64_t PowerOfXModP(int power) {
  std::uint32_t remainder = 1;
  for (int i = 0; i < power; ++i) {
    remainder <<= 1;
    if (remainder & 0x10000) remainder ^= 0x11021;
  }
  return remainder;
}

constexpr std::size_t kFoldMinimum = 64;

// Sixteen bytes as a 128-bit polynomial: byte 0 in the highest bits.
__attribute__((target("ssse3"))) __m128i HighestFirst(__m128i bytes) {
  return _mm_shuffle_epi8(bytes, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
}

__attribute__((target("pclmul,ssse3"))) std::uint16_t FoldedCrc(std::uint16_t crc,
                                                                  std::string_view bytes) {
  const __m128i constants = _mm_set_epi64x(static_cast<long long>(PowerOfXModP(192)),
                                           static_cast<long long>(PowerOfXModP(128)));
  const char* const data = bytes.data();
  const std::size_t whole = bytes.size() / 16 * 16;
  // Carrying on from `crc` is the same as adding it to the first two bytes.
  __m128i remainder =
      _mm_xor_si128(HighestFirst(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data))),
                    _mm_set_epi64x(static_cast<long long>(std::uint64_t{crc} << 48), 0));
  for (std::size_t at = 16; at < whole; at += 16)
    remainder = _mm_xor_si128(
        _mm_xor_si128(_mm_clmulepi64_si128(remainder, constants, 0x11),
                      _mm_clmulepi64_si128(remainder, constants, 0x00)),
        HighestFirst(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at))));
  alignas(16) char folded[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(folded), HighestFirst(remainder));
  return TableCrc(TableCrc(0, std::string_view(folded, sizeof folded)), bytes.substr(whole));
}

bool CanFold() {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
  return can;
}

#endif

}  // namespace

std::uint16_t Crc16Xmodem(std::uint16_t crc, std::string_view bytes) {
#if defined(__x86_64__)
  if (bytes.size() >= kFoldMinimum && CanFold()) return FoldedCrc(crc, bytes);
#endif
  return TableCrc(crc, bytes);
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
