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
  NextStep(session);
  ClearConsole(console);
  NextStep(session);
  OpenNodelist(session);
  NextStep(session);
  ShowTitle(state, console);
  NextStep(session);
  WriteTableHead(state, session.page);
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
  WriteTableFoot(state, session.page, session.platform.clock.Today());
  NextStep(session);
  CopyFooter(session);
  NextStep(session);
  ShowCompletion(console);
  console.Flush();
}

void EndAfterBreak(Platform& platform, int signal) {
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

}  // namespace

int RunConversion(Platform& platform, std::string_view argument_text) {
  try {
    // Inside the try: whatever ends the run, the session and with it a page not
    // completed are gone before the report or the break text.
    Session session(platform);
    RunSteps(session, argument_text);
    return 0;
  } catch (const Failure& failure) {
    ReportFatalError(platform, failure.number());
    return failure.number();
  } catch (const std::bad_alloc&) {
    // No memory left for a line or a file's buffer.
    ReportFatalError(platform, 7);
    return 7;
  } catch (const BreakRequest& request) {
    EndAfterBreak(platform, request.signal());
    return 128 + request.signal();
  }
}

}  // namespace tabulon
