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
std::int32_t ScanField(std::string_view line, std::int32_t start, std::string_view& field) {
  if (start < kMinPosition || start > kMaxPosition) Raise(Error::kOverflow);
  if (start < 1) Raise(Error::kIllegalFunctionCall);  // no byte comes before the first
  const auto from = static_cast<std::size_t>(start - 1);
  const std::size_t comma = line.find(',', from);
  if (comma == std::string_view::npos) Raise(Error::kOverflow);
  const std::size_t size = comma - from;
  if (size >= static_cast<std::size_t>(kMaxPosition)) Raise(Error::kOverflow);
  field = line.substr(from, size);
  return static_cast<std::int32_t>(comma + 2);
}

EntryFields ScanEntry(std::string_view line, EntryKind kind) {
  EntryFields fields;
  std::int32_t start =
      ScanField(line, kind == EntryKind::kNode ? kNodeNumberStart : kNumberStart, fields.number);
  start = ScanField(line, start, fields.name);
  start = ScanField(line, start, fields.location);
  start = ScanField(line, start, fields.sysop);
  ScanField(line, start, fields.phone);
  return fields;
}

void CleanName(Text& name) {
  TrimInPlace(name);
  for (char& byte : name) byte = byte == '_' ? ' ' : byte;
}

}  // namespace tabulon
