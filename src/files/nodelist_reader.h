// Finding the current nodelist by its base name with any extension, opening it, and
// reading it one line at a time into CurrentLine.
#pragma once

#include "common/run_state.h"

namespace tabulon {

struct Session;

// The pattern the nodelist is searched by: NodelistBase + ".*".
Text NodelistPattern(const RunState& state);

// The session's candidates = every file matching NodelistPattern, passing over the old
// and the new page and the links it may not trust (kept in the session to be told);
// NodelistPath = NodelistBase's folder part and the name on disk of the newest list of
// them, empty when there is none.
void LocateNodelist(Session& session);
// Opens the chosen candidate by its own name, or the member of the archive it is; with
// none, 53 (76 when the folder is not there) naming the pattern. Error 55 (File already
// open) when it is the old page.
void OpenNodelist(Session& session);
// CurrentLine = the next line of the nodelist; the session's line number counts it.
void ReadListLine(Session& session);
// After the last line: an archive whose member fails its own checks to its end, a list
// that changed while it was read, whose data do not give
// the checksum its first line states, or that gave no zone, host or node row is
// damaged (80), so that it never replaces the page.
void CheckWholeNodelist(Session& session);
// After an entry of the list failed to scan: reads the rest of the list, and a list
// whose data do not give the checksum its first line states is damaged (80), a cut or
// broken download rather than a bad entry. Returns when the checksum holds or there is none.
void RefuseIfCut(Session& session);

}  // namespace tabulon
