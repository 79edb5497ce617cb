// Numbers stored low byte first, as archives and the kernel's ACLs keep them, read from
// a run of bytes the caller has checked holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tabulon {

// The `size`-byte number (at most 8) at `at` in `bytes`.
inline std::uint64_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = size; i-- > 0;)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace tabulon
