// Cutting the comma-separated fields of a zone, host or node line into RunState:
// the number and the four text fields after it, with the names cleaned.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/run_state.h"

namespace tabulon {

enum class EntryKind { kZone, kHost, kNode };

// Cuts the field that starts at `start` (1-based) out of `line`: `target` receives
// the bytes up to the next comma, unless there are none. Returns the position past
// that comma, where the next field starts. A field with no comma after it, or a start
// or a field length past 32,767, is error 6 (Overflow); a start below 1 is error 5
// (Illegal function call).
std::int32_t ScanField(std::string_view line, std::int32_t start, Text& target);
// Scans fields 2 to 6 of CurrentLine for the kind and cleans the three names.
// Field 2 of a zone line sets CurrentZone and CurrentNet together, or neither.
void ScanEntry(RunState& state, EntryKind kind);
// Trims the name of its blanks at both ends, then turns every "_" into a blank.
void CleanName(Text& name);

}  // namespace tabulon
