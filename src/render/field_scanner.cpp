#include "render/field_scanner.h"

#include <cstdint>

#include "common/failure.h"

namespace tabulon {
namespace {

// Field positions and lengths are 16-bit.
constexpr std::int32_t kMaxPosition = 32767;
constexpr std::int32_t kMinPosition = -32768;

// Where field 2, the entry's number, starts: just past "Zone," or "Host,", or just
// past the leading comma of a node line.
constexpr std::int32_t kNumberStart = 6;
constexpr std::int32_t kNodeNumberStart = 2;

}  // namespace

// A field runs from its start to the next comma; a field with no comma after it is
// error 6 (Overflow), and so is one whose bytes and comma together pass 32,767.
std::int32_t ScanField(std::string_view line, std::int32_t start, Text& target) {
  if (start < kMinPosition || start > kMaxPosition) Raise(Error::kOverflow);
  if (start < 1) Raise(Error::kIllegalFunctionCall);  // no byte comes before the first
  const auto from = static_cast<std::size_t>(start - 1);
  const std::size_t comma = line.find(',', from);
  if (comma == std::string_view::npos) Raise(Error::kOverflow);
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
    case EntryKind::kZone:
      // A zone number is also the net of the nodes that follow it directly; an empty
      // one (the comma right after "Zone,") changes neither.
      start = ScanField(line, kNumberStart, state.CurrentZone);
      if (start > kNumberStart + 1) state.CurrentNet = state.CurrentZone;
      break;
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
