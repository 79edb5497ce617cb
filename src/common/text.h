// Text values: byte strings of 0 to 32,767 bytes in code page 437, and the text
// operations (positions 1-based) that every line, field, path and row is built with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon {

using Text = std::string;

inline constexpr std::size_t kMaxTextLength = 32767;

// Appends `more` to `text`; a result longer than kMaxTextLength is error 5 (Illegal
// function call).
void AppendText(Text& text, std::string_view more);

// Up to n bytes of s from position p (1-based); p < 1 or n < 0 is error 5.
std::string_view Mid(std::string_view s, std::int32_t p, std::int32_t n);
// The last n bytes of s, all of s when n is at least its length; n < 0 is error 5.
std::string_view Right(std::string_view s, std::int32_t n);
// s without its leading or trailing blanks (0x20 only).
inline std::string_view LTrim(std::string_view s) {
  std::size_t first = 0;
  while (first < s.size() && s[first] == ' ') ++first;
  return s.substr(first);
}
inline std::string_view RTrim(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  return s.substr(0, end);
}
// Trims the text's blanks at both ends in place, keeping its buffer.
inline void TrimInPlace(Text& text) {
  if (text.empty() || (text.front() != ' ' && text.back() != ' ')) return;
  text.assign(LTrim(RTrim(text)));  // assign() allows a part of the text itself
}
// s with a-z and the 32 code-page letters of the fixed table upper-cased.
Text UCase(std::string_view s);
// The table itself, and one byte through it.
extern const std::array<unsigned char, 256> kUpperCaseTable;
inline unsigned char UCaseByte(unsigned char byte) { return kUpperCaseTable[byte]; }

}  // namespace tabulon
