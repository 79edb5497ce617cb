/*
 * Draws a run on the console by handing each progress event to the display functions, and words
 * the ending after a failure or a break itself.
 */
#include "run/screen_progress.h"

#include <csignal>

#include "failure/fatal_report.h"
#include "run/progress_display.h"

namespace tabulon {

void ScreenProgress::Start() { ClearConsole(console_); }

void ScreenProgress::Title(const RunState& state) { ShowTitle(state, console_); }

void ScreenProgress::Zone(const RunState& state) { ShowZone(state, console_); }

void ScreenProgress::Host(const RunState& state) { ShowHost(state, console_, value_); }

void ScreenProgress::Node(const RunState& state) { ShowNode(state, console_, value_); }

// The qualified name reaches the free function; unqualified, the call would find this member,
// which takes no argument.
void ScreenProgress::PrepareCompletion() { tabulon::PrepareCompletion(console_); }

void ScreenProgress::Completion(const RunSummary&) {
  ShowCompletion(console_);
  console_.Flush();
}

void ScreenProgress::Failed(int number, std::string_view line) {
  ReportFatalError(console_, keyboard_, number);
  console_.WriteErrorLine(line);
  console_.Flush();
}

void ScreenProgress::Stopped(int signal, std::string_view) {
  console_.Write("*Break*");
  // Only an interrupt with a keyboard able to prompt waits; any other break falls through to the
  // closing line end.
  if (signal == SIGINT && keyboard_.CanPromptAfterBreak()) {
    console_.WriteLine("");
    console_.Write("Press any key to return to system");
    // Flushed before the wait, so that the prompt is not still buffered while the run blocks on a
    // key.
    console_.Flush();
    keyboard_.WaitForAnyKey();
  }
  console_.WriteLine("");
  console_.Flush();
}

}  // namespace tabulon
