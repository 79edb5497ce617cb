// Handling one nodelist line: its kind, found by the keywords in its first nine bytes,
// decides its row on the page, its count and what the screen shows of it.
#pragma once

namespace tabulon {

class Progress;
struct Session;

// Trims the blanks off both ends of CurrentLine, then tests its upper-cased first nine
// bytes in this order:
//   ";"        a comment, done; ";A " there gives it a comment row first
//   "DOWN,"    a down node, done
//   "ZONE,"    a zone row, then on with the tests below
//   "REGION,"  done; a line that starts with "Region," sets CurrentNet to its number
//   "HOST,"    a host row, then on with the last test
//   ","        in the first three bytes: a node row
// so ",1,Zone,..." gives a zone row and then a node row. Each row's field scan reads
// the entry's number from its fixed place and fails on a line with no comma after it.
// The dispatcher alone sets CurrentZone, CurrentNet, CurrentNode and the four entry
// fields; a field that is empty keeps what an earlier line left. Each row is built as
// text and handed to the page, and `progress` is told of each zone, host and node row
// only after that.
void DispatchLine(Session& session, Progress& progress);

}  // namespace tabulon
