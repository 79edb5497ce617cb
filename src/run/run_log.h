// The log of a run whose standard output is no terminal: title, rows and completion
// on standard output; other nodelist candidates and the file at fault on standard error.
#pragma once

#include "common/failure.h"
#include "common/text.h"

namespace tabulon {

struct Session;

// Each does nothing in a run without a log.

// "Processing NAME Nodelist File...".
void LogTitle(const Session& session);
// Before the title: "Warning: N files match PATTERN; reading NAME" when the nodelist
// search matched more than one file.
void LogOtherCandidates(const Session& session);
// "NODELIST -> PAGE: Z zone, H host, N node and C comment rows", then
// "Processing Completed!".
void LogCompletion(const Session& session);
// The line after the report: "file: PATH", with ", line N" for a nodelist line, or
// "file: (none named)".
Text ConcernLine(const Failure& failure);

}  // namespace tabulon
