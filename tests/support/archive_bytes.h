// The bytes that made-up archives are built of in the tests: numbers stored low byte
// first, and the CRC-32 that ZIP, 7-Zip and RAR archives store.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon::testing {

inline std::string Little(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xff);
  return out;
}

inline std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char byte : bytes) {
    crc ^= static_cast<unsigned char>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? crc >> 1 ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

}  // namespace tabulon::testing
