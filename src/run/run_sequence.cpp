#include "run/run_sequence.h"

#include <cstdint>
#include <new>
#include <string>
#include <utility>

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
  Session& session = run.session;
  session.config_on_disk =
      LoadConfiguration(session.platform.files, session.platform.breaks, session.state);
}

void CheckPage(Run& run) {
  Session& session = run.session;
  session.page_path = EffectiveOutputName(session.state.OutputPath);
  // A page line of blanks alone names no page either.
  if (session.page_path.empty())
    throw Failure(Error::kBadFileNameOrNumber, session.state.ConfigPath, "the page's name is empty")
        .Found(session.config_on_disk)
        .AtLine(kPageLine);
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

// The configuration's line a step's file comes from (0: none, or the line does not
// matter to what fails, as in a line of the nodelist).
constexpr int kNoLine = 0;
constexpr int kBaseLine = 2;

struct Step {
  Concerns concerns;
  int from_line;
  void (*does)(Run&);
};

// The run, in its fixed order.
// clang-format off
constexpr Step kSteps[] = {
    {Concerns::kNoFile,        kNoLine,   TakeCommandLine},
    {Concerns::kConfiguration, kNoLine,   ReadConfiguration},
    {Concerns::kPage,          kPageLine, CheckPage},
    {Concerns::kPage,          kPageLine, OpenPage},
    {Concerns::kHeader,        kNoLine,   CopyHeader},
    {Concerns::kSearch,        kBaseLine, FindNodelist},
    {Concerns::kNoFile,        kNoLine,   StartScreen},
    {Concerns::kNodelist,      kBaseLine, OpenList},
    {Concerns::kNodelist,      kNoLine,   ShowTitle},
    {Concerns::kNodelist,      kNoLine,   WriteHead},
    {Concerns::kNodelist,      kNoLine,   ReadAllLines},
    {Concerns::kNodelist,      kNoLine,   CheckWholeList},
    {Concerns::kNodelist,      kNoLine,   CloseList},
    {Concerns::kNodelist,      kNoLine,   PrepareCompletion},
    {Concerns::kNodelist,      kNoLine,   WriteFoot},
    {Concerns::kFooter,        kNoLine,   CopyFooter},
    {Concerns::kPage,          kPageLine, PutPageInPlace},
    {Concerns::kNoFile,        kNoLine,   TellCompletion},
};
// clang-format on

// The file as the run uses it and as it was found when the run found it, and in the
// nodelist the line last read from it.
struct ConcernedFile {
  Text path;  // empty for none
  Text on_disk = {};
  std::int64_t line = 0;
  Text pattern = {};  // for the nodelist: the search's, which fails when it found nothing
};

ConcernedFile FileOf(const Session& session, Concerns concerns) {
  const RunState& state = session.state;
  switch (concerns) {
    case Concerns::kNoFile:
      break;
    case Concerns::kConfiguration:
      return {.path = state.ConfigPath, .on_disk = session.config_on_disk};
    case Concerns::kPage:
      return {.path = session.page_path, .on_disk = session.page.OnDisk()};
    case Concerns::kHeader:
      return {.path = Text(kHeaderTemplate)};
    case Concerns::kFooter:
      return {.path = Text(kFooterTemplate)};
    case Concerns::kSearch:
      return {.path = NodelistPattern(state)};
    case Concerns::kNodelist:
      // Found on disk by the search already.
      return {state.NodelistPath, state.NodelistPath, session.nodelist.line,
              NodelistPattern(state)};
  }
  return {};
}

// True for the errors that say what is wrong with a file's name or where it points:
// those whose line tells which line of the configuration gave the name.
bool AboutTheName(Error error) {
  switch (error) {
    case Error::kBadFileNameOrNumber:
    case Error::kFileNotFound:
    case Error::kFileAlreadyOpen:
    case Error::kBadFileName:
    case Error::kPermissionDenied:
    case Error::kPathFileAccessError:
    case Error::kPathNotFound:
      return true;
    default:
      return false;
  }
}

// `failure`, naming the step's file when it names none: a failure that is no system
// call's and names no file (memory, a text too long) concerns the step's file. One
// about the name of a file from the configuration tells the line that gave it.
Failure& Named(Failure& failure, const Session& session, const Step& step) {
  const ConcernedFile file = FileOf(session, step.concerns);
  if (failure.path().empty()) failure.Concerning(file.path, file.on_disk);
  const bool searched = !file.pattern.empty() && failure.path() == file.pattern;
  if (failure.path() != file.path && !searched) return failure;
  if (!searched) {
    failure.AtLine(file.line);
    if (failure.on_disk() == failure.path() && !file.on_disk.empty()) failure.Found(file.on_disk);
  }
  if (step.from_line != kNoLine && AboutTheName(failure.error()))
    failure.Note("from " + session.config_on_disk + ", line " + std::to_string(step.from_line));
  return failure;
}

void RunSteps(Run& run) {
  for (const Step& step : kSteps) {
    NextStep(run.session);
    try {
      step.does(run);
    } catch (Failure& failure) {
      Named(failure, run.session, step);
      throw;
    } catch (const std::bad_alloc&) {
      // No memory left for a line or a file's buffer.
      Failure failure(Error::kOutOfMemory);
      throw Named(failure, run.session, step);
    }
  }
}

// The page being written is gone before anything is said; the nodelist is closed after
// the screen's wait. A failure after the page is in place says so.
int EndAfterFailure(Session& session, Progress& progress, const Failure& failure) {
  session.page.Discard();
  Failure told = failure;
  if (session.page.completed() && failure.detail().empty()) told.Note(std::string(kPagePublished));
  progress.Failed(failure.number(), FailureLine(told));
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
