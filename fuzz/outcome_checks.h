// The promises every run keeps, whatever its input: how it ends, which files it
// touches, what its page holds and what reaches the screen.
#pragma once

#include <optional>
#include <string>

#include "fuzz_input.h"
#include "one_run.h"

namespace tabulon::fuzz {

// Status 0, or a fatal error whose number has a message; the report waited once for
// 30 seconds and only after a failure; no file is left open. A configuration file
// without three lines, or with a line too long to read, fails with its number.
void CheckEnding(const FuzzInput& input, const RunOutcome& outcome);

// No file but the page was created, changed or deleted, no directory either; after a
// failure no file at all. Returns the page's bytes when a page was put in place.
std::optional<std::string> FindPage(const FuzzInput& input, const RunOutcome& outcome);

// The header's lines, the table's opening, well-formed rows, the table's end with
// the date, and the footer's lines, with nothing before, between or after.
void CheckCompletePage(const FuzzInput& input, const std::optional<std::string>& page);
// A complete run read a whole list: the checksum its line 1 states, if any, is the one
// its data give, and its page has a zone, host or node row.
void CheckWholeList(const FuzzInput& input, const std::optional<std::string>& page);

// What a failed run wrote to its new page before removing it is a whole-line prefix of
// such a page: nothing after the header unless all of it, nothing after the table's
// end but a failed footer.
void CheckFailedPage(const FuzzInput& input, const std::optional<std::string>& written);

// Only the fixed texts, the title with the network's name and the zone, net and node
// values of the nodelist were written, on a cleared screen; after a failure the
// report's five lines come last. Every byte on the screen came from those writes.
void CheckScreen(const FuzzInput& input, const RunOutcome& outcome);

}  // namespace tabulon::fuzz
