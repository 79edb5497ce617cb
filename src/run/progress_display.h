// The progress screen: the title, the zone, host and node handled last on rows 3,
// 5 and 7, and "Processing Completed!" on row 8, in their colours.
#pragma once

#include <string_view>

#include "common/run_state.h"
#include "platform/console.h"

namespace tabulon {

// The start and the completion texts, on the screen and in the log alike.
Text TitleText(const RunState& state);
inline constexpr std::string_view kCompletionText = "Processing Completed!";

void ClearConsole(Console& console);
void ShowTitle(const RunState& state, Console& console);
void ShowZone(const RunState& state, Console& console);
void ShowHost(const RunState& state, Console& console);
void ShowNode(const RunState& state, Console& console);
void PrepareCompletion(Console& console);
void ShowCompletion(Console& console);

}  // namespace tabulon
