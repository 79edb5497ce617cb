#include "render/field_scanner.h"

#include <cstdint>

#include "common/failure.h"

namespace tabulon {
namespace {

// Positions and window lengths of a field scan are 16-bit when they are used.
constexpr std::int32_t kMaxPosition = 32767;
constexpr std::int32_t kMinPosition = -32768;

// Where field 2, the entry's number, starts: just past "Zone," or "Host,", or just
// past the leading comma of a node line.
constexpr std::int32_t kNumberStart = 6;
constexpr std::int32_t kNodeNumberStart = 2;

}  // namespace

// A field is the window from its start that grows one byte at a time until it holds
// a comma, so it ends at the first comma at or after the start. Searching for that
// comma gives the same field, the same next start and the same failures: with no
// comma the window would grow past 32,767 bytes without ever holding one.
std::int32_t ScanField(std::string_view line, std::int32_t start, Text& target) {
  if (start < kMinPosition || start > kMaxPosition) Raise(Error::kOverflow);
  if (start < 1) Raise(Error::kIllegalFunctionCall);  // no byte comes before the first
  const auto from = static_cast<std::size_t>(start - 1);
  const std::size_t comma = line.find(',', from);
  if (comma == std::string_view::npos) Raise(Error::kOverflow);
  // The window that first holds the comma ends with it; its length is 16-bit too.
  const std::size_t size = comma - from;
  if (size >= static_cast<std::size_t>(kMaxPosition)) Raise(Error::kOverflow);
  // The line may be the target itself, so the field is assigned, not copied.
  if (size > 0) target.assign(line.substr(from, size));
  return static_cast<std::int32_t>(comma + 2);
}

void ScanEntry(RunState& state, EntryKind kind) {
  const std::string_view line = state.CurrentLine;
  std::int32_t start = 0;
  switch (kind) {
    case EntryKind::kZone: {
      // A zone number is also the net of the nodes that follow it directly.
      start = ScanField(line, kNumberStart, state.CurrentZone);
      if (start > kNumberStart + 1) state.CurrentNet = state.CurrentZone;
      break;
    }
    case EntryKind::kHost:
      start = ScanField(line, kNumberStart, state.CurrentNet);
      break;
    case EntryKind::kNode:
      start = ScanField(line, kNodeNumberStart, state.CurrentNode);
      break;
  }
  start = ScanField(line, start, state.NodeName);
  start = ScanField(line, start, state.Location);
  start = ScanField(line, start, state.SysopName);
  ScanField(line, start, state.Phone);
  // A name kept from an earlier line because its field was empty is cleaned again.
  CleanName(state.NodeName);
  CleanName(state.SysopName);
  CleanName(state.Location);
}

void CleanName(Text& name) {
  TrimInPlace(name);
  for (char& byte : name) byte = byte == '_' ? ' ' : byte;
}

}  // namespace tabulon
