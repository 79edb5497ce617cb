// The progress screen: the title, the zone, host and node handled last on rows 3,
// 5 and 7, and "Processing Completed!" on row 8, in their colours.
#pragma once

#include <string_view>

#include "common/run_state.h"
#include "platform/console.h"

namespace tabulon {

// The start and the completion texts, on the screen and in the log alike.
Text TitleText(std::string_view network_name);
inline constexpr std::string_view kCompletionText = "Processing Completed!";

void ClearConsole(Console& console);
void ShowTitle(const RunState& state, Console& console);
void ShowZone(const RunState& state, Console& console);
// `value` is where the value is built; the display keeps it from line to line.
void ShowHost(const RunState& state, Console& console, Text& value);
void ShowNode(const RunState& state, Console& console, Text& value);
void PrepareCompletion(Console& console);
void ShowCompletion(Console& console);

}  // namespace tabulon
