#include "run/run_log.h"

#include <string>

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
  const MatchCount& found = session.candidates;
  if (log == nullptr || found.files < 2) return;
  log->Trouble("Warning: " + std::to_string(found.files) + " files match " +
               NodelistPattern(session.state) + "; reading " + session.chosen_on_disk);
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

Text ConcernLine(const Session& session) {
  // A line that could not be written concerns the page, whatever line it came from.
  const Concern concern = session.page.write_failed()
                              ? Concern{EffectiveOutputName(session.state.OutputPath), 0}
                              : session.concern;
  Text line = "file: " + (concern.path.empty() ? Text("(none named)") : concern.path);
  if (concern.line > 0) line += ", line " + std::to_string(concern.line);
  return line;
}

}  // namespace tabulon
