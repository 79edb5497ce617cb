// The CRC-16 (XMODEM) that a nodelist's first line states, computed bit by bit apart
// from the program's own table-driven one: for the test lists and the fuzzer's model.
#pragma once

#include <cstdint>
#include <string_view>

namespace tabulon::testing {

inline std::uint16_t XmodemCrc(std::string_view bytes) {
  unsigned crc = 0;
  for (const char byte : bytes) {
    crc ^= static_cast<unsigned>(static_cast<unsigned char>(byte)) << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1);
    crc &= 0xffff;
  }
  return static_cast<std::uint16_t>(crc);
}

}  // namespace tabulon::testing
