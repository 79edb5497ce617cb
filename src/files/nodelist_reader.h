// Finding the current nodelist by its base name with any extension, opening it as
// ListFile, and reading it one line at a time into CurrentLine.
#pragma once

#include "common/run_state.h"

namespace tabulon {

struct Session;

// The pattern the nodelist is searched by: NodelistBase + ".*".
Text NodelistPattern(const RunState& state);

// FoundNodelist = the first file matching NodelistPattern, passing over the old and
// the new page; the session's candidates count every match.
void LocateNodelist(Session& session);
// NodelistPath = NodelistBase + "." + the last three bytes of FoundNodelist; opens it.
// Error 55 (File already open) when it is the old page.
void OpenNodelist(Session& session);
// CurrentLine = the next line of ListFile; the concern's line number counts it.
void ReadListLine(Session& session);

}  // namespace tabulon
