#include "run/run_sequence.h"

#include <csignal>
#include <new>

#include "common/failure.h"
#include "failure/fatal_report.h"
#include "files/configuration.h"
#include "files/nodelist_reader.h"
#include "files/output_writer.h"
#include "files/session.h"
#include "run/line_dispatcher.h"
#include "run/page_table.h"
#include "run/progress_display.h"
#include "run/run_log.h"

namespace tabulon {
namespace {

// A break takes effect between steps, never inside one.
void NextStep(Session& session) {
  if (const int signal = session.platform.keyboard.PendingBreak()) throw BreakRequest(signal);
}

void RunSteps(Session& session, std::string_view argument_text) {
  RunState& state = session.state;
  Console& console = session.platform.console;
  NextStep(session);
  ReadCommandLine(state, argument_text);
  NextStep(session);
  LoadConfiguration(session);
  NextStep(session);
  CheckOutput(session);
  NextStep(session);
  CopyHeader(session);
  NextStep(session);
  LocateNodelist(session);
  LogOtherCandidates(session);
  NextStep(session);
  ClearConsole(console);
  NextStep(session);
  OpenNodelist(session);
  NextStep(session);
  ShowTitle(state, console);
  LogTitle(session);
  NextStep(session);
  WriteTableHead(session);
  for (;;) {
    NextStep(session);
    if (session.reader.AtTextEnd(state.ListFile)) break;
    ReadListLine(session);
    DispatchLine(session);
  }
  NextStep(session);
  session.reader.CloseFile(state.ListFile);
  NextStep(session);
  PrepareCompletion(console);
  NextStep(session);
  WriteTableFoot(session, session.platform.clock.Today());
  NextStep(session);
  CopyFooter(session);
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
    platform.files.CloseAll();
    return;
  }
  Console& console = platform.console;
  console.Write("*Break*");
  platform.files.CloseAll();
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
int EndAfterFailure(Session& session, int number) {
  session.page.Discard();
  Platform& platform = session.platform;
  ReportFatalError(platform, number, platform.log != nullptr ? ConcernLine(session) : Text());
  return number;
}

}  // namespace

int RunConversion(Platform& platform, std::string_view argument_text) {
  Session session(platform);
  try {
    RunSteps(session, argument_text);
    return 0;
  } catch (const Failure& failure) {
    return EndAfterFailure(session, failure.number());
  } catch (const std::bad_alloc&) {
    // No memory left for a line or a file's buffer.
    return EndAfterFailure(session, Number(Error::kOutOfMemory));
  } catch (const BreakRequest& request) {
    session.page.Discard();
    EndAfterBreak(platform, request.signal());
    return 128 + request.signal();
  }
}

}  // namespace tabulon
