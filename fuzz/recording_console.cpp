/*
 * Logs each operation before forwarding it to the screen, so the log keeps the order of the calls.
 */
#include "recording_console.h"

namespace tabulon::fuzz {

void RecordingConsole::Clear() {
  operations_.push_back({ConsoleOperation::kClear, 0, 0, {}});
  screen_.Clear();
}

// The log notes that a colour was set, not which one.
void RecordingConsole::SetColour(int colour) {
  operations_.push_back({ConsoleOperation::kColour, 0, 0, {}});
  screen_.SetColour(colour);
}

void RecordingConsole::Move(int row, int column) {
  operations_.push_back({ConsoleOperation::kMove, row, column, {}});
  screen_.Move(row, column);
}

void RecordingConsole::Write(std::string_view text) {
  // The text is copied because the caller's view may not outlive the call.
  operations_.push_back({ConsoleOperation::kWrite, 0, 0, std::string(text)});
  screen_.Write(text);
}

void RecordingConsole::WriteLine(std::string_view text) {
  operations_.push_back({ConsoleOperation::kWriteLine, 0, 0, std::string(text)});
  screen_.WriteLine(text);
}

}  // namespace tabulon::fuzz
