// The check that a failure in the nodelist loses nothing and adds nothing: the run
// is repeated on the nodelist cut before and after the line that fails.
#pragma once

#include <optional>
#include <string>

#include "fuzz_input.h"
#include "one_run.h"

namespace tabulon::fuzz {

// When the run fails on some nodelist line, finds that line by cutting the nodelist
// at line ends; what the failed run wrote to its new page must then be a start of the
// complete page of the lines before it, without the table's end and the footer, plus
// at most the zone or host row that the failing line finished before its node scan failed.
void CheckFailingLine(const FuzzInput& input, const RunOutcome& full);

// When a run completes although the nodelist holds a line too long to read, that
// nodelist must not have been read: the page is the same without it.
void CheckNoOverlongLineRead(const FuzzInput& input, const std::optional<std::string>& page);

}  // namespace tabulon::fuzz
