// Cutting the comma-separated fields of a zone, host or node line: the number and the
// four text fields after it, as they stand in the line, and the cleaning of a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/byte_steps.h"
#include "common/kept_text.h"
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
void CleanName(KeptText& name);

// Copies `size` bytes with every "_" turned into a blank, one at a time.
inline void CopyTurned(const char* from, std::size_t size, char* to) {
  for (std::size_t i = 0; i < size; ++i) to[i] = from[i] == '_' ? ' ' : from[i];
}

// `name` = `field` cleaned as CleanName cleans it, made as the field is copied out of
// its line rather than copied and then cleaned. `line_end` is the end of the field's
// line: the field is taken sixteen bytes a step where they lie before it. Against
// copying the field and then cleaning it: 64.1 M to 60.0 M instructions over the
// 40,000-line list one byte at a time, and to 57.6 M sixteen bytes a step.
inline void TakeCleanName(KeptText& name, std::string_view field, const char* line_end) {
  const std::string_view trimmed = LTrim(RTrim(field));
  const char* from = trimmed.data();
  const std::size_t size = trimmed.size();
  char* to = name.Room();
  name.SetSize(size);
  const std::size_t steps = (size + kStep - 1) / kStep;
  if (steps * kStep > static_cast<std::size_t>(line_end - from)) {
    CopyTurned(from, size, to);  // too near the line's end for whole steps
    return;
  }
  // The last step may pass the name's end: the room after it takes that.
  for (std::size_t i = 0; i < steps; ++i, from += kStep, to += kStep) Turn16<'_', ' '>(from, to);
}

}  // namespace tabulon
