// The log of a run whose standard output is no terminal: the title, the summary of a
// complete run and the completion on one stream; the warning of other candidates and
// the file a failure concerns on the other. Each does nothing without a log.
#pragma once

#include "common/text.h"

namespace tabulon {

struct Session;

// "Processing NAME Nodelist File...".
void LogTitle(const Session& session);
// Before the title: "Warning: N files match PATTERN; reading NAME" when the nodelist
// search matched more than one file.
void LogOtherCandidates(const Session& session);
// "NODELIST -> PAGE: Z zone, H host, N node and C comment rows", then
// "Processing Completed!".
void LogCompletion(const Session& session);
// The line after the report: "file: PATH", with ", line N" for a nodelist line.
Text ConcernLine(const Session& session);

}  // namespace tabulon
