#include "run/run_sequence.h"

#include <csignal>
#include <new>

#include "common/failure.h"
#include "failure/fatal_report.h"
#include "files/configuration.h"
#include "files/nodelist_reader.h"
#include "files/output_writer.h"
#include "files/session.h"
#include "render/page_layout.h"
#include "run/line_dispatcher.h"
#include "run/progress_display.h"
#include "run/run_log.h"

namespace tabulon {
namespace {

// A break takes effect between steps, never inside one.
void NextStep(Session& session) {
  if (const int signal = session.platform.keyboard.PendingBreak()) throw BreakRequest(signal);
}

// What fails inside `step` and names no file concerns `path`; no memory left for it is
// error 7, concerning `path` too.
template <class Step>
void Concerning(std::string_view path, const Step& step) {
  try {
    step();
  } catch (Failure& failure) {
    failure.Concerning(path);
    throw;
  } catch (const std::bad_alloc&) {
    throw Failure(Error::kOutOfMemory, std::string(path));
  }
}

// What fails while the nodelist is in hand, and names no other file, concerns the
// nodelist and the line last read from it.
void InNodelist(Session& session, Failure& failure) {
  const Text& path = session.state.NodelistPath;
  if (!failure.path().empty() && failure.path() != path) return;
  failure.Concerning(path).AtLine(session.list_line);
}

void ReadNodelist(Session& session) {
  RunState& state = session.state;
  Console& console = session.platform.console;
  try {
    OpenNodelist(session);
    NextStep(session);
    ShowTitle(state, console);
    LogTitle(session);
    NextStep(session);
    WriteTableHead(state, session.page);
    for (;;) {
      NextStep(session);
      if (session.list_file->AtTextEnd()) break;
      ReadListLine(session);
      DispatchLine(session);
    }
    NextStep(session);
    session.list_file.reset();
    NextStep(session);
    PrepareCompletion(console);
    NextStep(session);
    WriteTableFoot(state, session.page, session.platform.clock.Today());
  } catch (Failure& failure) {
    InNodelist(session, failure);
    throw;
  } catch (const std::bad_alloc&) {
    Failure failure(Error::kOutOfMemory);
    InNodelist(session, failure);
    throw failure;
  }
}

void RunSteps(Session& session, std::string_view argument_text) {
  RunState& state = session.state;
  Console& console = session.platform.console;
  NextStep(session);
  ReadCommandLine(state, argument_text);
  NextStep(session);
  Concerning(state.ConfigPath, [&] { LoadConfiguration(session); });
  NextStep(session);
  const Text page = EffectiveOutputName(state.OutputPath);
  Concerning(page, [&] { CheckOutput(session); });
  NextStep(session);
  Concerning(page, [&] { CopyHeader(session); });
  NextStep(session);
  Concerning(NodelistPattern(state), [&] { LocateNodelist(session); });
  LogOtherCandidates(session);
  NextStep(session);
  ClearConsole(console);
  NextStep(session);
  ReadNodelist(session);
  NextStep(session);
  Concerning(page, [&] { CopyFooter(session); });
  NextStep(session);
  ShowCompletion(console);
  console.Flush();
  LogCompletion(session);
  // A signal that cut the log's last lines short still tells the caller of itself.
  if (session.platform.log != nullptr) NextStep(session);
}

void EndAfterBreak(Platform& platform, int signal) {
  if (platform.log != nullptr) {
    platform.log->Trouble("*Break*");
    return;
  }
  Console& console = platform.console;
  console.Write("*Break*");
  if (signal == SIGINT && platform.keyboard.CanPromptAfterBreak()) {
    console.WriteLine("");
    console.Write("Press any key to return to system");
    console.Flush();
    platform.keyboard.WaitForAnyKey();
  }
  console.WriteLine("");
  console.Flush();
}

// The page being written is gone before the report says anything; the log names the
// file the failure concerns.
int EndAfterFailure(Session& session, const Failure& failure) {
  session.page.Discard();
  session.list_file.reset();
  Platform& platform = session.platform;
  ReportFatalError(platform, failure.number(),
                   platform.log != nullptr ? ConcernLine(failure) : Text());
  return failure.number();
}

}  // namespace

int RunConversion(Platform& platform, std::string_view argument_text) {
  Session session(platform);
  try {
    RunSteps(session, argument_text);
    return 0;
  } catch (const Failure& failure) {
    return EndAfterFailure(session, failure);
  } catch (const std::bad_alloc&) {
    // No memory left for a line or a file's buffer.
    return EndAfterFailure(session, Failure(Error::kOutOfMemory));
  } catch (const BreakRequest& request) {
    session.page.Discard();
    session.list_file.reset();
    EndAfterBreak(platform, request.signal());
    return 128 + request.signal();
  }
}

}  // namespace tabulon
