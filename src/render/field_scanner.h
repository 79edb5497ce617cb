// Cutting the comma-separated fields of a zone, host or node line: the number and the
// four text fields after it, as they stand in the line, and the cleaning of a name.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/text.h"

namespace tabulon {

enum class EntryKind { kZone, kHost, kNode };

// Fields 2 to 6 of an entry line, each the bytes between its commas (empty when the
// field is); they point into the line scanned.
struct EntryFields {
  std::string_view number;
  std::string_view name;
  std::string_view location;
  std::string_view sysop;
  std::string_view phone;
};

// Cuts the field that starts at `start` (1-based) out of `line` into `field`: the
// bytes up to the next comma. Returns the position past that comma, where the next
// field starts. A field with no comma after it, or a start or a field length past
// 32,767, is error 6 (Overflow); a start below 1 is error 5 (Illegal function call).
std::int32_t ScanField(std::string_view line, std::int32_t start, std::string_view& field);
// Scans fields 2 to 6 of the line for the kind: the number from position 6 of a zone
// or host line, from position 2 of a node line.
EntryFields ScanEntry(std::string_view line, EntryKind kind);
// Trims the name of its blanks at both ends, then turns every "_" into a blank.
void CleanName(Text& name);

}  // namespace tabulon
