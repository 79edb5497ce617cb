#include "files/nodelist_crc.h"

#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/text.h"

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
// by 16-bit constants. Four remainders, each of every fourth sixteen bytes, are moved on
// by x^512 at a time, so that their multiplies overlap, and are added up at the end.
// The CRC of all the bytes is then the CRC of the remainder's sixteen bytes. This took
// the checksum from about 12% of a run over a large list to about 4%.
constexpr std::uint64_t PowerOfXModP(int power) {
  std::uint32_t remainder = 1;
  for (int i = 0; i < power; ++i) {
    remainder <<= 1;
    if (remainder & 0x10000) remainder ^= 0x11021;
  }
  return remainder;
}

constexpr std::size_t kFoldMinimum = 64;

// The sixteen bytes in the other order: as loaded, byte 0 is the lowest; as a
// polynomial, it is the highest.
__attribute__((target("ssse3"))) __m128i ReverseBytes(__m128i bytes) {
  return _mm_shuffle_epi8(bytes,
                          _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
}

// Sixteen bytes as a 128-bit polynomial.
__attribute__((target("ssse3"))) __m128i LoadHighestFirst(const char* bytes) {
  return ReverseBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)));
}

// The constants that move a remainder on by x^n: x^(n + 64) mod P and x^n mod P.
__m128i MoveBy(int n) {
  return _mm_set_epi64x(static_cast<long long>(PowerOfXModP(n + 64)),
                        static_cast<long long>(PowerOfXModP(n)));
}

// remainder * x^n (mod P, within 128 bits), with `by` = MoveBy(n).
__attribute__((target("pclmul"))) __m128i Move(__m128i remainder, __m128i by) {
  return _mm_xor_si128(_mm_clmulepi64_si128(remainder, by, 0x11),
                       _mm_clmulepi64_si128(remainder, by, 0x00));
}

// At least kFoldMinimum bytes.
__attribute__((target("pclmul,ssse3"))) std::uint16_t FoldedCrc(std::uint16_t crc,
                                                                std::string_view bytes) {
  const char* const data = bytes.data();
  const __m128i by_16_bytes = MoveBy(128);
  const __m128i by_64_bytes = MoveBy(512);
  __m128i lanes[4];
  for (int i = 0; i < 4; ++i) lanes[i] = LoadHighestFirst(data + 16 * i);
  // Carrying on from `crc` is the same as adding it to the first two bytes.
  lanes[0] =
      _mm_xor_si128(lanes[0], _mm_set_epi64x(static_cast<long long>(std::uint64_t{crc} << 48), 0));
  std::size_t at = 64;
  for (; at + 64 <= bytes.size(); at += 64)
    for (int i = 0; i < 4; ++i)
      lanes[i] = _mm_xor_si128(Move(lanes[i], by_64_bytes), LoadHighestFirst(data + at + 16 * i));
  // The lanes as one: lane 0 * x^384 + lane 1 * x^256 + lane 2 * x^128 + lane 3.
  __m128i remainder = lanes[0];
  for (int i = 1; i < 4; ++i) remainder = _mm_xor_si128(Move(remainder, by_16_bytes), lanes[i]);
  for (; at + 16 <= bytes.size(); at += 16)
    remainder = _mm_xor_si128(Move(remainder, by_16_bytes), LoadHighestFirst(data + at));
  alignas(16) char folded[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(folded), ReverseBytes(remainder));
  return TableCrc(TableCrc(0, std::string_view(folded, sizeof folded)), bytes.substr(at));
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
  const std::string_view trimmed = RTrim(line);
  std::size_t start = trimmed.size();
  while (start > 0 && IsDigit(trimmed[start - 1])) --start;
  const std::string_view digits = trimmed.substr(start);
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  const std::string_view before = RTrim(trimmed.substr(0, start));
  if (!before.ends_with(':')) return std::nullopt;
  std::uint32_t value = 0;
  for (const char digit : digits) value = value * 10 + static_cast<std::uint32_t>(digit - '0');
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
        FeedData(std::string_view(bytes + next, run_end - next));
        next = run_end;
        if (stop != nullptr) phase_ = Phase::kEnded;
        break;
      }
      case Phase::kEnded:
        break;
    }
  }
}

namespace {

// True when every line end of `data` is CR LF, `after_cr` telling whether the bytes
// before it ended in a CR; the piece's last CR is left to the next piece. Every LF must
// follow a CR and every CR be followed by an LF: the LF positions are the CR positions
// moved on by one. Sixteen bytes a step where the processor has SSE2 (the byte at a
// time took a third of a run over a large list), then one at a time.
bool AllCrLf(std::string_view data, bool after_cr) {
  std::size_t at = 0;
  bool odd = false;
#if defined(__x86_64__)
  unsigned carry = after_cr ? 1 : 0;  // a CR just before the sixteen bytes
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  unsigned differ = 0;
  for (; at + 16 <= data.size(); at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data.data() + at));
    const auto crs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr)));
    const auto lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)));
    differ |= lfs ^ (((crs << 1) | carry) & 0xFFFF);
    carry = crs >> 15;
  }
  odd = differ != 0;
  after_cr = at > 0 ? carry != 0 : after_cr;
#endif
  char before = after_cr ? '\r' : '\0';
  for (; at < data.size(); ++at) {
    odd |= (data[at] == '\n') != (before == '\r');
    before = data[at];
  }
  return !odd;
}

}  // namespace

void NodelistChecksum::FeedData(std::string_view data) {
  if (data.empty()) return;
  if (!converted_ && !AllCrLf(data, after_cr_)) {
    converted_ = true;
    crlf_crc_ = crc_;
  }
  crc_ = Crc16Xmodem(crc_, data);
  if (converted_) FeedConverted(data);
  after_cr_ = data.back() == '\r';
}

void NodelistChecksum::FeedConverted(std::string_view data) {
  room_.clear();
  bool after_cr = after_cr_;
  for (const char byte : data) {
    if (after_cr && byte != '\n') room_ += '\n';   // a CR alone
    if (byte == '\n' && !after_cr) room_ += '\r';  // an LF alone
    room_ += byte;
    after_cr = byte == '\r';
  }
  crlf_crc_ = Crc16Xmodem(crlf_crc_, room_);
}

std::uint16_t NodelistChecksum::computed_crlf() const {
  if (!converted_) {
    // A last CR alone still wants its LF.
    return after_cr_ ? Crc16Xmodem(crc_, "\n") : crc_;
  }
  return after_cr_ ? Crc16Xmodem(crlf_crc_, "\n") : crlf_crc_;
}

bool NodelistChecksum::Matches() const {
  const std::optional<std::uint32_t> expected = stated();
  return !expected || *expected == crc_ || *expected == computed_crlf();
}

}  // namespace tabulon
