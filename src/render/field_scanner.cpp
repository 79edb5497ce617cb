#include "render/field_scanner.h"

#include <algorithm>
#include <cstdint>

#include "common/byte_words.h"
#include "common/failure.h"

namespace tabulon {
namespace {

// Positions and window lengths of a field scan are 16-bit when they are used.
constexpr std::int32_t kMaxPosition = 32767;
constexpr std::int32_t kMinPosition = -32768;

}  // namespace

std::int32_t ScanField(std::string_view line, std::int32_t start, Text& target) {
  // The window from `start` grows one byte at a time until it holds a comma, so it
  // stops at the first comma at or after `start`; searching for that comma gives
  // the same field, the same next start and the same failures, without the passes.
  if (start < kMinPosition || start > kMaxPosition) Raise(6);
  if (start < 1) Raise(5);  // as Mid would
  const auto from = static_cast<std::size_t>(start - 1);
  const auto comma = from < line.size() ? line.find(',', from) : std::string_view::npos;
  // No comma: the window would grow past 32,767 bytes without ever holding one.
  if (comma == std::string_view::npos) Raise(6);
  // The window that first holds the comma ends with it; its length must fit too.
  const auto window = static_cast<std::int64_t>(comma - from) + 1;
  if (window > kMaxPosition) Raise(6);
  if (comma > from) target.assign(line.substr(from, comma - from));
  return start + static_cast<std::int32_t>(window);
}

void ScanEntry(RunState& state, EntryKind kind) {
  const std::string_view line = state.CurrentLine;
  std::int32_t next = 0;
  switch (kind) {
    case EntryKind::kZone: {
      next = ScanField(line, 6, state.CurrentZone);
      // A non-empty zone number is the net of the nodes that follow it directly.
      if (next > 7) state.CurrentNet = state.CurrentZone;
      break;
    }
    case EntryKind::kHost:
      next = ScanField(line, 6, state.CurrentNet);
      break;
    case EntryKind::kNode:
      next = ScanField(line, 2, state.CurrentNode);
      break;
  }
  next = ScanField(line, next, state.NodeName);
  next = ScanField(line, next, state.Location);
  next = ScanField(line, next, state.SysopName);
  ScanField(line, next, state.Phone);
  // A value kept from an earlier line is cleaned again, which trims it once more.
  CleanNameInPlace(state.NodeName);
  CleanNameInPlace(state.SysopName);
  CleanNameInPlace(state.Location);
}

void CleanNameInPlace(Text& text) {
  // Names seldom have blanks at their ends: look before trimming.
  if (text.empty()) return;
  if (text.front() == ' ' || text.back() == ' ') {
    const auto last = text.find_last_not_of(' ');
    if (last == Text::npos) {
      text.clear();
      return;
    }
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(' '));
  }
  // "_" (0x5F) and the blank (0x20) differ in the bits 0x7F, so a word's "_" bytes
  // turn into blanks by one exclusive-or; eight bytes at a time, then the rest.
  char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    const std::uint64_t word = LoadWord(data + at);
    const std::uint64_t underscores = ZeroBytes(word ^ RepeatByte('_')) >> 7;  // 0x01 where "_" stood
    StoreWord(data + at, word ^ (underscores * ('_' ^ ' ')));
  }
  for (; at < size; ++at) {
    if (data[at] == '_') data[at] = ' ';
  }
}

Text CleanName(std::string_view text) {
  Text result(text);
  CleanNameInPlace(result);
  return result;
}

}  // namespace tabulon
