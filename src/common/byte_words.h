// Eight bytes of a text taken as one 64-bit word, for scans that pass over ordinary
// bytes a word at a time: loading and storing a word, and marking its zero bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace tabulon {

// The eight bytes at `bytes` as one word, and back; the first byte is the lowest.
static_assert(std::endian::native == std::endian::little, "words are read with the first byte lowest");
inline std::uint64_t LoadWord(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}
inline void StoreWord(char* bytes, std::uint64_t word) { std::memcpy(bytes, &word, sizeof word); }

// A word with `byte` in each of its eight bytes.
constexpr std::uint64_t RepeatByte(unsigned char byte) { return 0x0101010101010101ull * byte; }

// True when one of the eight bytes of `word` is zero. A byte equal to b is found as
// a zero byte of word ^ RepeatByte(b).
constexpr bool HasZeroByte(std::uint64_t word) {
  return ((word - RepeatByte(0x01)) & ~word & RepeatByte(0x80)) != 0;
}

// 0x80 in every byte of `word` that is zero, and nothing in the others.
constexpr std::uint64_t ZeroBytes(std::uint64_t word) {
  constexpr std::uint64_t kLows = RepeatByte(0x7F);
  return ~(((word & kLows) + kLows) | word | kLows);
}

// The 0x80 marks of ZeroBytes as eight bits, bit i for byte i of the text (a word is
// loaded with the text's first byte lowest). The product places each byte's mark at
// bit 56 + i; no two partial products meet, so nothing carries.
constexpr unsigned ByteBits(std::uint64_t marks) {
  return static_cast<unsigned>(((marks >> 7) * 0x0102040810204080ull) >> 56);
}

}  // namespace tabulon
