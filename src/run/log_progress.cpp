/*
 * Writes the title and, at completion, the row counts to the log by way of Put, which turns a
 * failed write into a thrown Failure.
 */
#include "run/log_progress.h"

#include <string>

#include "common/failure.h"
#include "files/file_errors.h"
#include "run/event_lines.h"
#include "run/progress_display.h"

namespace tabulon {
void LogProgress::Put(std::string_view line) {
  // Any result but 0 throws, so when the summary line fails the completion text after it is not
  // tried.
  if (const int system_error = log_.WriteOut(line))
    throw Failure(ErrorOf(system_error, Access::kWriteLog), std::string(kStandardOutput))
        .SaidBySystem(system_error);
}

void LogProgress::Title(const RunState& state) { Put(TitleText(ShownName(state.NetworkName))); }

void LogProgress::Completion(const RunSummary& summary) {
  const RowCounts& rows = summary.rows;
  Put(ShownName(summary.nodelist) + " -> " + ShownName(summary.page) + ": " +
      std::to_string(rows.zone) + " zone, " + std::to_string(rows.host) + " host, " +
      std::to_string(rows.node) + " node and " + std::to_string(rows.comment) + " comment rows");
  Put(kCompletionText);
}

}  // namespace tabulon
