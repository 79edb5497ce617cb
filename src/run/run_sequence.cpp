#include "run/run_sequence.h"

#include <new>

#include "common/failure.h"
#include "files/configuration.h"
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

void ReadAllLines(Session& session, Progress& progress) {
  for (;;) {
    NextStep(session);
    if (session.reader.AtTextEnd(session.state.ListFile)) break;
    ReadListLine(session);
    DispatchLine(session, progress);
  }
}

// `published` is set once the complete page is in place.
void RunSteps(Session& session, Progress& progress, std::string_view config_path, bool& published) {
  RunState& state = session.state;
  NextStep(session);
  ReadCommandLine(state, config_path);
  NextStep(session);
  LoadConfiguration(session);
  NextStep(session);
  CheckOutput(session);
  NextStep(session);
  CopyHeader(session);
  NextStep(session);
  LocateNodelist(session);
  if (session.candidates.files > 1)
    progress.Warning(CandidatesLine(session.candidates.files, NodelistPattern(state),
                                    session.chosen_on_disk));
  NextStep(session);
  progress.Start();
  NextStep(session);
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
  session.reader.CloseFile(state.ListFile);
  NextStep(session);
  progress.PrepareCompletion();
  NextStep(session);
  WriteTableFoot(session, session.platform.clock.Today());
  NextStep(session);
  CopyFooter(session);
  published = true;
  NextStep(session);
  progress.Completion(session);
}

// The page being written is gone before anything is said; the files are closed after
// the screen's wait. A failure after the page is in place says so.
int EndAfterFailure(Session& session, Progress& progress, const Failure& failure, bool published) {
  session.page.Discard();
  Text line = FailureLine(failure, session);
  if (published && failure.detail().empty()) (line += ": ") += kPagePublished;
  progress.Failed(failure.number(), line);
  session.platform.files.CloseAll();
  return failure.number();
}

}  // namespace

int RunConversion(Platform& platform, Progress& progress, std::string_view config_path) {
  Session session(platform);
  bool published = false;
  try {
    RunSteps(session, progress, config_path, published);
    return 0;
  } catch (const Failure& failure) {
    return EndAfterFailure(session, progress, failure, published);
  } catch (const std::bad_alloc&) {
    // No memory left for a line or a file's buffer.
    return EndAfterFailure(session, progress, Failure(Error::kOutOfMemory), published);
  } catch (const BreakRequest& request) {
    session.page.Discard();
    platform.files.CloseAll();
    progress.Stopped(request.signal(), StoppedLine(request.signal(), published));
    return 128 + request.signal();
  }
}

}  // namespace tabulon
