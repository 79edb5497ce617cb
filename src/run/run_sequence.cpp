#include "run/run_sequence.h"

#include <new>
#include <string>

#include "common/failure.h"
#include "failure/error_texts.h"
#include "files/configuration.h"
#include "files/file_names.h"
#include "files/nodelist_reader.h"
#include "files/output_writer.h"
#include "files/session.h"
#include "run/event_lines.h"
#include "run/line_dispatcher.h"
#include "run/page_table.h"

namespace tabulon {
namespace {

// A break takes effect between steps, never inside one, and never once the new page is
// in place: the run is complete then, and only tells of it.
void NextStep(Session& session) {
  if (session.page.completed()) return;
  if (const int signal = session.platform.keyboard.PendingBreak()) throw BreakRequest(signal);
}

// What fails while the nodelist is in hand, and names no other file, concerns the
// nodelist and the line last read from it.
void InNodelist(Session& session, Failure& failure) {
  const Text& path = session.state.NodelistPath;
  if (!failure.path().empty() && failure.path() != path) return;
  failure.Concerning(path).AtLine(session.list_line);
}

void ReadAllLines(Session& session, Progress& progress) {
  for (;;) {
    NextStep(session);
    if (session.list_file->AtTextEnd()) break;
    ReadListLine(session);
    DispatchLine(session, progress);
  }
}

void ReadNodelist(Session& session, Progress& progress) {
  RunState& state = session.state;
  try {
    OpenNodelist(session);
    NextStep(session);
    progress.Title(state);
    NextStep(session);
    WriteTableHead(session);
    try {
      ReadAllLines(session, progress);
    } catch (const Failure& failure) {
      // An entry cut off in its fields is most often a download cut short.
      if (failure.error() == Error::kOverflow) RefuseIfCut(session);
      throw;
    }
    NextStep(session);
    CheckWholeNodelist(session);
    NextStep(session);
    session.list_file.reset();
    NextStep(session);
    progress.PrepareCompletion();
    NextStep(session);
    WriteTableFoot(session, session.platform.clock.Today());
  } catch (Failure& failure) {
    InNodelist(session, failure);
    throw;
  } catch (const std::bad_alloc&) {
    Failure failure(Error::kOutOfMemory);
    InNodelist(session, failure);
    throw failure;
  }
}

// The line of what went wrong after the page was put in place.
Text WarningLine(const PageWarning& warning) {
  const std::string_view message = ErrorText(Number(warning.error));
  switch (warning.kind) {
    case PageWarning::Kind::kOldPageKept:
      return OldPageLine(warning.path, message);
    case PageWarning::Kind::kFolderNotOnDisk:
      break;
  }
  return FolderNotOnDiskLine(warning.path, message);
}

void RunSteps(Session& session, Progress& progress, std::string_view config_path) {
  RunState& state = session.state;
  NextStep(session);
  ReadCommandLine(state, config_path);
  NextStep(session);
  Concerning(state.ConfigPath, [&] { LoadConfiguration(session); });
  NextStep(session);
  const Text page = EffectiveOutputName(state.OutputPath);
  Concerning(page, [&] { CheckOutput(session); });
  NextStep(session);
  Concerning(page, [&] { CopyHeader(session); });
  NextStep(session);
  Concerning(NodelistPattern(state), [&] { LocateNodelist(session); });
  for (const PassedOver& passed : session.passed_over)
    progress.Warning(PassedOverLine(Text(SplitPath(state.NodelistBase).directory) + passed.name,
                                    passed, UserShown(session.platform.files, passed.owner)));
  if (session.candidates.size() > 1)
    progress.Warning(CandidatesLine(static_cast<int>(session.candidates.size()),
                                    NodelistPattern(state), session.chosen_on_disk));
  NextStep(session);
  progress.Start();
  NextStep(session);
  ReadNodelist(session, progress);
  NextStep(session);
  Concerning(page, [&] { CopyFooter(session); });
  for (const PageWarning& warning : session.warnings) progress.Warning(WarningLine(warning));
  NextStep(session);
  progress.Completion(session);
}

// The page being written is gone before anything is said; the nodelist is closed after
// the screen's wait. A failure after the page is in place says so.
int EndAfterFailure(Session& session, Progress& progress, const Failure& failure) {
  session.page.Discard();
  Text line = FailureLine(failure, session);
  if (session.page.completed() && failure.detail().empty()) (line += ": ") += kPagePublished;
  progress.Failed(failure.number(), line);
  session.list_file.reset();
  return failure.number();
}

}  // namespace

int RunConversion(Platform& platform, Progress& progress, std::string_view config_path) {
  Session session(platform);
  try {
    RunSteps(session, progress, config_path);
    return 0;
  } catch (const Failure& failure) {
    return EndAfterFailure(session, progress, failure);
  } catch (const std::bad_alloc&) {
    // No memory left for a line or a file's buffer.
    return EndAfterFailure(session, progress, Failure(Error::kOutOfMemory));
  } catch (const BreakRequest& request) {
    session.page.Discard();
    session.list_file.reset();
    progress.Stopped(request.signal(), StoppedLine(request.signal(), session.page.completed()));
    return 128 + request.signal();
  }
}

}  // namespace tabulon
