/*
 * Implements the 1-based text operations and the upper-case table that UCase and UCaseByte read.
 * Bad positions, negative counts and overlong results are raised as failures naming no file, which
 * Concerning can add later.
 */
#include "common/text.h"

#include <array>

#include "common/failure.h"

namespace tabulon {
namespace {

constexpr std::array<unsigned char, 256> MakeUpperTable() {
  std::array<unsigned char, 256> table{};
  // Every byte first maps to itself, so bytes without a replacement below pass through unchanged.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(i);
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<unsigned char>(c - 'a' + 'A');
  constexpr unsigned char pairs[][2] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
      {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
      {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
      {0x97, 0xEB}, {0x98, 0x59}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0},
      {0xA3, 0xE9}, {0xA4, 0xA5}, {0xA6, 0x41}, {0xA7, 0x4F}, {0xC6, 0xC7}, {0xE4, 0xE5},
      {0xE7, 0xE8}, {0xEC, 0xED}};
  for (const auto& pair : pairs) table[pair[0]] = pair[1];
  return table;
}

}  // namespace

// Computed at compile time, so it is ready before any dynamic initialisation uses it.
const std::array<unsigned char, 256> kUpperCaseTable = MakeUpperTable();

void AppendText(Text& text, std::string_view more) {
  // Compares with the room left, so no sum can overflow; `text` must already be within the limit.
  if (more.size() > kMaxTextLength - text.size()) Raise(Error::kIllegalFunctionCall);
  text.append(more);
}

std::string_view Mid(std::string_view s, std::int32_t p, std::int32_t n) {
  if (p < 1 || n < 0) Raise(Error::kIllegalFunctionCall);
  const auto start = static_cast<std::size_t>(p - 1);
  // A start past the end gives an empty view, where substr could throw. Mid("abcd", 3, 5) is "cd".
  if (start >= s.size()) return {};
  return s.substr(start, static_cast<std::size_t>(n));
}

std::string_view Right(std::string_view s, std::int32_t n) {
  if (n < 0) Raise(Error::kIllegalFunctionCall);
  const auto count = static_cast<std::size_t>(n);
  return count >= s.size() ? s : s.substr(s.size() - count);
}

Text UCase(std::string_view s) {
  Text result(s);
  for (char& c : result) c = static_cast<char>(kUpperCaseTable[static_cast<unsigned char>(c)]);
  return result;
}

}  // namespace tabulon
