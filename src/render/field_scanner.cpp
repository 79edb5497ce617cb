#include "render/field_scanner.h"

#include <cstdint>
#include <cstring>

#include "common/byte_words.h"
#include "common/failure.h"

namespace tabulon {
namespace {

// Positions and window lengths of a field scan are 16-bit when they are used.
constexpr std::int32_t kMaxPosition = 32767;
constexpr std::int32_t kMinPosition = -32768;

// Cuts the field that starts at the 0-based offset `from` out of `line`: the bytes up
// to the next comma. `from` moves past that comma, to the start of the next field.
//
// The window from the start grows one byte at a time until it holds a comma, so it
// stops at the first comma at or after the start; searching for that comma gives the
// same field, the same next start and the same failures, without the passes.
inline std::string_view CutField(std::string_view line, std::size_t& from) {
  if (from >= static_cast<std::size_t>(kMaxPosition)) Raise(6);  // the 1-based start is 16-bit too
  const char* const start = line.data() + from;
  const void* const comma = from < line.size() ? std::memchr(start, ',', line.size() - from) : nullptr;
  // No comma: the window would grow past 32,767 bytes without ever holding one.
  if (comma == nullptr) Raise(6);
  const auto size = static_cast<std::size_t>(static_cast<const char*>(comma) - start);
  // The window that first holds the comma ends with it; its length must fit too.
  if (size >= static_cast<std::size_t>(kMaxPosition)) Raise(6);
  from += size + 1;
  return {start, size};
}

// "_" (0x5F) and the blank (0x20) differ in the bits 0x7F, so a word's "_" bytes turn
// into blanks by one exclusive-or. Eight bytes at a time; the last word may overlap
// the one before it, whose blanks stay blanks.
inline void TurnUnderscoresIntoBlanks(Text& text) {
  char* const data = text.data();
  const std::size_t size = text.size();
  if (size < 8) {
    for (std::size_t at = 0; at < size; ++at)
      if (data[at] == '_') data[at] = ' ';
    return;
  }
  const auto turn = [](char* bytes) {
    const std::uint64_t word = LoadWord(bytes);
    const std::uint64_t underscores = ZeroBytes(word ^ RepeatByte('_')) >> 7;  // 0x01 where "_" stood
    StoreWord(bytes, word ^ (underscores * ('_' ^ ' ')));
  };
  for (std::size_t at = 0; at + 8 < size; at += 8) turn(data + at);
  turn(data + size - 8);
}

// The field's bytes as the value. In an entry a field is a part of the current line,
// never of the value, so the copy need not allow for the two overlapping.
inline void CopyField(std::string_view field, Text& target) {
  target.clear();
  target.append(field.data(), field.size());
}

// A number field or the telephone number of an entry: only a field that is there replaces the
// value.
void TakeField(std::string_view field, Text& target) {
  if (!field.empty()) CopyField(field, target);
}

// A name field: a field that is there is assigned cleaned; an empty one leaves the
// value of an earlier line, which is cleaned again.
inline void TakeName(std::string_view field, Text& target) {
  if (field.empty()) return CleanNameInPlace(target);
  CopyField(LTrim(RTrim(field)), target);
  TurnUnderscoresIntoBlanks(target);
}

}  // namespace

std::int32_t ScanField(std::string_view line, std::int32_t start, Text& target) {
  if (start < kMinPosition || start > kMaxPosition) Raise(6);
  if (start < 1) Raise(5);  // as Mid would
  auto from = static_cast<std::size_t>(start - 1);
  // The line may be the target itself, so the field is assigned, not copied.
  const std::string_view field = CutField(line, from);
  if (!field.empty()) target.assign(field);
  return static_cast<std::int32_t>(from + 1);
}

// Each name is cleaned as its field is taken: the cleanings are of separate values, so
// their order does not change what they give.
void ScanEntry(RunState& state, EntryKind kind) {
  const std::string_view line = state.CurrentLine;
  std::size_t from = kind == EntryKind::kNode ? 1 : 5;  // past ",", or past "Zone," or "Host,"
  const std::string_view number = CutField(line, from);
  switch (kind) {
    case EntryKind::kZone:
      // A zone number is also the net of the nodes that follow it directly.
      TakeField(number, state.CurrentZone);
      TakeField(number, state.CurrentNet);
      break;
    case EntryKind::kHost:
      TakeField(number, state.CurrentNet);
      break;
    case EntryKind::kNode:
      TakeField(number, state.CurrentNode);
      break;
  }
  TakeName(CutField(line, from), state.NodeName);
  TakeName(CutField(line, from), state.Location);
  TakeName(CutField(line, from), state.SysopName);
  TakeField(CutField(line, from), state.Phone);
}

void CleanNameInPlace(Text& text) {
  TrimInPlace(text);
  TurnUnderscoresIntoBlanks(text);
}

Text CleanName(std::string_view text) {
  Text result(text);
  CleanNameInPlace(result);
  return result;
}

}  // namespace tabulon
