// Finding the current nodelist by its base name with any extension, opening it, and
// reading it one line at a time into CurrentLine.
#pragma once

#include "common/run_state.h"

namespace tabulon {

struct Session;

// The pattern the nodelist is searched by: NodelistBase + ".*".
Text NodelistPattern(const RunState& state);

// The session's candidates = every file matching NodelistPattern, passing over the old
// and the new page; FoundNodelist = the upper-cased name of the one chosen.
void LocateNodelist(Session& session);
// NodelistPath = NodelistBase + "." + the last three bytes of FoundNodelist; opens it.
// Error 55 (File already open) when it is the old page.
void OpenNodelist(Session& session);
// CurrentLine = the next line of the nodelist; the session's line number counts it.
void ReadListLine(Session& session);

}  // namespace tabulon
