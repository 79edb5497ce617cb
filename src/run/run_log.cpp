/*
 * Builds log lines from the session and hands them to the platform's log. The title, the warning
 * and the completion each test the log pointer themselves, so callers need not. ConcernLine only
 * returns its text and leaves the writing to its caller.
 */
#include "run/run_log.h"

#include <string>

#include "files/nodelist_choice.h"
#include "files/nodelist_reader.h"
#include "files/output_writer.h"
#include "files/session.h"
#include "run/progress_display.h"

namespace tabulon {

void LogTitle(const Session& session) {
  if (Log* log = session.platform.log) log->Progress(TitleText(session.state));
}

void LogOtherCandidates(const Session& session) {
  Log* const log = session.platform.log;
  const std::vector<Candidate>& found = session.candidates;
  const std::optional<Candidate> chosen = ChooseNodelist(found);
  // With fewer than two candidates there was no choice to tell of. The test of `chosen` has to
  // stay ahead of the line below, which dereferences it.
  if (log == nullptr || found.size() < 2 || !chosen) return;
  log->Trouble("Warning: " + std::to_string(found.size()) + " files match " +
               NodelistPattern(session.state) + "; reading " + chosen->name);
}

void LogCompletion(const Session& session) {
  Log* const log = session.platform.log;
  if (log == nullptr) return;
  const RowCounts& rows = session.rows;
  log->Progress(session.state.NodelistPath + " -> " +
                EffectiveOutputName(session.state.OutputPath) + ": " + std::to_string(rows.zone) +
                " zone, " + std::to_string(rows.host) + " host, " + std::to_string(rows.node) +
                " node and " + std::to_string(rows.comment) + " comment rows");
  log->Progress(kCompletionText);
}

Text ConcernLine(const Failure& failure) {
  Text line = "file: " + (failure.path().empty() ? Text("(none named)") : failure.path());
  if (failure.line() > 0) line += ", line " + std::to_string(failure.line());
  return line;
}

}  // namespace tabulon
