#include "run/run_sequence.h"

#include <cstdint>
#include <new>
#include <string>

#include "archives/archive_reading.h"
#include "common/failure.h"
#include "failure/error_texts.h"
#include "files/configuration.h"
#include "files/file_names.h"
#include "files/nodelist_reader.h"
#include "files/output_writer.h"
#include "run/event_lines.h"
#include "run/line_dispatcher.h"
#include "run/page_table.h"
#include "run/session.h"

namespace tabulon {
namespace {

// What every step works on: the run's world, what is shown of it, and the
// configuration's path as the command line gave it.
struct Run {
  Session& session;
  Progress& progress;
  std::string_view config_path;
};

// A break that came ends the run where it stands.
void TakeBreak(const Session& session) {
  if (const int signal = session.platform.breaks.Pending()) throw BreakRequest(signal);
}

// A break takes effect between steps, never inside one, and never once the new page is
// in place: the run is complete then, and only tells of it.
void NextStep(const Session& session) {
  if (!session.page.completed()) TakeBreak(session);
}

void TakeCommandLine(Run& run) { ReadCommandLine(run.session.state, run.config_path); }

void ReadConfiguration(Run& run) {
  LoadConfiguration(run.session.platform.files, run.session.platform.breaks, run.session.state);
}

void CheckPage(Run& run) {
  Session& session = run.session;
  session.page_path = EffectiveOutputName(session.state.OutputPath);
  CheckOutput(session.page, session.page_path, session.state.ConfigPath);
}

void OpenPage(Run& run) { run.session.page.Open(); }

void CopyHeader(Run& run) {
  Session& session = run.session;
  CopyTemplate(session.platform.files, session.platform.breaks, kHeaderTemplate, session.page,
               session.state.OutLine);
}

// The search, and a warning when it found more than the one it chose.
void FindNodelist(Run& run) {
  Session& session = run.session;
  NodelistInHand& list = session.nodelist;
  LocateNodelist(session.platform.files, session.platform.breaks, ArchiveReading(),
                 session.page.Skips(), session.state, list);
  const Text folder(SplitPath(session.state.NodelistBase).directory);
  for (const PassedOver& passed : list.passed_over)
    run.progress.Warning(PassedOverLine(folder + passed.name, passed,
                                        UserShown(session.platform.files, passed.owner)));
  if (list.candidates.size() > 1)
    run.progress.Warning(CandidatesLine(static_cast<int>(list.candidates.size()),
                                        NodelistPattern(session.state), list.chosen_on_disk));
}

void StartScreen(Run& run) { run.progress.Start(); }

void OpenList(Run& run) {
  Session& session = run.session;
  OpenNodelist(session.platform.files, session.platform.breaks, ArchiveReading(), session.page,
               session.state, session.nodelist);
}

void ShowTitle(Run& run) { run.progress.Title(run.session.state); }

void WriteHead(Run& run) { WriteTableHead(run.session); }

// Every line of the list, a break taking effect between two of them.
void ReadAllLines(Run& run) {
  Session& session = run.session;
  try {
    for (;;) {
      TakeBreak(session);
      if (session.nodelist.file->lines().AtTextEnd()) break;
      ReadListLine(session.state, session.nodelist);
      DispatchLine(session, run.progress);
    }
  } catch (const Failure& failure) {
    // An entry cut off in its fields is most often a download cut short.
    if (failure.error() == Error::kOverflow) RefuseIfCut(session.state, session.nodelist);
    throw;
  }
}

void CheckWholeList(Run& run) {
  Session& session = run.session;
  CheckWholeNodelist(session.state, session.nodelist, session.rows.entries());
}

void CloseList(Run& run) { run.session.nodelist.file.reset(); }

void PrepareCompletion(Run& run) { run.progress.PrepareCompletion(); }

void WriteFoot(Run& run) { WriteTableFoot(run.session, run.session.platform.clock.Today()); }

void CopyFooter(Run& run) {
  Session& session = run.session;
  CopyTemplate(session.platform.files, session.platform.breaks, kFooterTemplate, session.page,
               session.state.OutLine);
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

void PutPageInPlace(Run& run) {
  for (const PageWarning& warning : run.session.page.Complete())
    run.progress.Warning(WarningLine(warning));
}

void TellCompletion(Run& run) {
  const Session& session = run.session;
  run.progress.Completion({NodelistName(session), session.page_path, session.rows});
}

// The file a step concerns: what fails in the step and names no file, or names that
// file, concerns it.
enum class Concerns { kNoFile, kConfiguration, kPage, kHeader, kFooter, kSearch, kNodelist };

struct Step {
  Concerns concerns;
  void (*does)(Run&);
};

// The run, in its fixed order.
// clang-format off
constexpr Step kSteps[] = {
    {Concerns::kNoFile,        TakeCommandLine},
    {Concerns::kConfiguration, ReadConfiguration},
    {Concerns::kPage,          CheckPage},
    {Concerns::kPage,          OpenPage},
    {Concerns::kHeader,        CopyHeader},
    {Concerns::kSearch,        FindNodelist},
    {Concerns::kNoFile,        StartScreen},
    {Concerns::kNodelist,      OpenList},
    {Concerns::kNodelist,      ShowTitle},
    {Concerns::kNodelist,      WriteHead},
    {Concerns::kNodelist,      ReadAllLines},
    {Concerns::kNodelist,      CheckWholeList},
    {Concerns::kNodelist,      CloseList},
    {Concerns::kNodelist,      PrepareCompletion},
    {Concerns::kNodelist,      WriteFoot},
    {Concerns::kFooter,        CopyFooter},
    {Concerns::kPage,          PutPageInPlace},
    {Concerns::kNoFile,        TellCompletion},
};
// clang-format on

// The file as the run names it and, in the nodelist, the line last read from it.
struct ConcernedFile {
  Text path;  // empty for none
  std::int64_t line = 0;
};

ConcernedFile FileOf(const Session& session, Concerns concerns) {
  const RunState& state = session.state;
  switch (concerns) {
    case Concerns::kNoFile:
      break;
    case Concerns::kConfiguration:
      return {state.ConfigPath};
    case Concerns::kPage:
      return {session.page_path};
    case Concerns::kHeader:
      return {Text(kHeaderTemplate)};
    case Concerns::kFooter:
      return {Text(kFooterTemplate)};
    case Concerns::kSearch:
      return {NodelistPattern(state)};
    case Concerns::kNodelist:
      return {state.NodelistPath, session.nodelist.line};
  }
  return {};
}

// `failure`, naming the step's file when it names none or names that file.
Failure& Named(Failure& failure, const Session& session, Concerns concerns) {
  const ConcernedFile file = FileOf(session, concerns);
  if (failure.path().empty() || failure.path() == file.path)
    failure.Concerning(file.path).AtLine(file.line);
  return failure;
}

void RunSteps(Run& run) {
  for (const Step& step : kSteps) {
    NextStep(run.session);
    try {
      step.does(run);
    } catch (Failure& failure) {
      Named(failure, run.session, step.concerns);
      throw;
    } catch (const std::bad_alloc&) {
      // No memory left for a line or a file's buffer.
      Failure failure(Error::kOutOfMemory);
      throw Named(failure, run.session, step.concerns);
    }
  }
}

// The page being written is gone before anything is said; the nodelist is closed after
// the screen's wait. A failure after the page is in place says so.
int EndAfterFailure(Session& session, Progress& progress, const Failure& failure) {
  session.page.Discard();
  Text line = FailureLine(failure, session);
  if (session.page.completed() && failure.detail().empty()) (line += ": ") += kPagePublished;
  progress.Failed(failure.number(), line);
  session.nodelist.file.reset();
  return failure.number();
}

}  // namespace

int RunConversion(Platform& platform, Progress& progress, std::string_view config_path) {
  Session session(platform);
  Run run{session, progress, config_path};
  try {
    RunSteps(run);
    return 0;
  } catch (const Failure& failure) {
    return EndAfterFailure(session, progress, failure);
  } catch (const BreakRequest& request) {
    session.page.Discard();
    session.nodelist.file.reset();
    progress.Stopped(request.signal(), StoppedLine(request.signal(), session.page.completed()));
    return 128 + request.signal();
  }
}

}  // namespace tabulon
