// Finding the current nodelist by its base name with any extension, opening it as
// ListFile, and reading it one line at a time into CurrentLine.
#pragma once

namespace tabulon {

struct Session;

// FoundNodelist = the first file matching NodelistBase + ".*", passing over the old and
// the new page; the session's candidates count every match.
void LocateNodelist(Session& session);
// NodelistPath = NodelistBase + "." + the last three bytes of FoundNodelist; opens it.
// Error 55 (File already open) when it is the old page.
void OpenNodelist(Session& session);
// CurrentLine = the next line of ListFile; the concern's line number counts it.
void ReadListLine(Session& session);

}  // namespace tabulon
