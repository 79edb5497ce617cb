#include "run/log_progress.h"

#include <cerrno>
#include <string>

#include "common/failure.h"
#include "run/event_lines.h"
#include "run/progress_display.h"

namespace tabulon {
namespace {

Error LogWriteError(int system_error) {
  switch (system_error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Error::kDiskFull;
    case EPIPE:
      return Error::kPathFileAccessError;
    default:
      return Error::kDeviceIoError;
  }
}

}  // namespace

void LogProgress::Put(std::string_view line) {
  if (const int system_error = log_.WriteOut(line))
    Raise(LogWriteError(system_error), kStandardOutput);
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
