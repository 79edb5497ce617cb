// The word helpers against the byte-at-a-time answers they stand for.

#include "common/byte_words.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace tabulon {
namespace {

TEST(ByteWords, ZeroBytesAndByteBitsMarkEachZeroByteInItsPlace) {
  // Every pattern of zero and non-zero bytes, with non-zero bytes that tempt a
  // borrow or a carry (0x01, 0x80, 0xFF) beside the zero ones.
  constexpr std::array<unsigned char, 4> kOthers = {0x01, 0x80, 0xFF, 0x2C};
  for (unsigned zeros = 0; zeros < 256; ++zeros) {
    for (const unsigned char other : kOthers) {
      std::array<char, 8> bytes{};
      for (int i = 0; i < 8; ++i) bytes[i] = (zeros >> i & 1) != 0 ? '\0' : static_cast<char>(other);
      const std::uint64_t word = LoadWord(bytes.data());
      EXPECT_EQ(ByteBits(ZeroBytes(word)), zeros) << "zeros " << zeros << " beside " << int{other};
      EXPECT_EQ(HasZeroByte(word), zeros != 0) << "zeros " << zeros << " beside " << int{other};
    }
  }
}

}  // namespace
}  // namespace tabulon
