// Finding the current nodelist by its base name with any extension, opening it, and
// reading it one line at a time into CurrentLine.
#pragma once

#include "common/run_state.h"

namespace tabulon {

class ArchiveReader;
struct Session;

// The pattern the nodelist is searched by: NodelistBase + ".*".
Text NodelistPattern(const RunState& state);

// The session's candidates = every file matching NodelistPattern, passing over the old
// and the new page; FoundNodelist = the upper-cased name of the newest of them.
void LocateNodelist(Session& session);
// NodelistPath = NodelistBase + "." + the last three bytes of FoundNodelist; opens it,
// or the member of the archive it is, read by `archives`. Error 55 (File already open)
// when it is the old page.
void OpenNodelist(Session& session, const ArchiveReader& archives);
// CurrentLine = the next line of the nodelist; the session's line number counts it.
void ReadListLine(Session& session);
// After the last line: a list that changed while it was read, whose data do not give
// the checksum its first line states, or that gave no zone, host or node row is
// damaged (80), so that it never replaces the page.
void CheckWholeNodelist(Session& session);
// After an entry of the list failed to scan: reads the rest of the list, and a list
// whose data do not give the checksum its first line states is damaged (80), a cut or
// broken download rather than a bad entry. Returns when the checksum holds or there is none.
void RefuseIfCut(Session& session);

}  // namespace tabulon
