/*
 * Draws the run's progress on a console by cursor moves and colour changes, each function closing
 * its batch with EndUpdate. The zone, host and node functions set their own place and colour. The
 * title and completion texts use what an earlier call left, so ClearConsole has to come before
 * ShowTitle, and PrepareCompletion before ShowCompletion with no drawing in between.
 */
#include "run/progress_display.h"

#include <string_view>

namespace tabulon {
namespace {

constexpr int kLabelColour = 12;       // light red
constexpr int kValueColour = 15;       // white
constexpr int kTitleColour = 11;       // light cyan
constexpr int kCompletionColour = 10;  // light green
// The labels are 13 characters long and start in column 1, which leaves column 14 blank before the
// value.
constexpr int kValueColumn = 15;
// Reaches from column 15 to column 38.
constexpr std::string_view kValueBlanks = "                        ";  // 24 blanks

Text ZoneValue(const RunState& state) { return state.CurrentZone + ":"; }

// The host and node values, zone:net\ and zone:net\node, are built for every host
// and node line, into the display's buffer, which keeps its room from line to line.
std::string_view JoinValue(Text& value, std::string_view zone, std::string_view net,
                           std::string_view node) {
  // Starts the buffer afresh, then appends: zone 2, net 5020 and node 1200 give 2:5020\1200. The
  // view returned points into `value` and holds only until that is changed again.
  value.assign(zone);
  value += ':';
  value += net;
  value += '\\';
  value += node;
  return value;
}

std::string_view HostValue(const RunState& state, Text& value) {
  // The empty node leaves the backslash at the end, as in 2:5020\.
  return JoinValue(value, state.CurrentZone, state.CurrentNet, {});
}

std::string_view NodeValue(const RunState& state, Text& value) {
  return JoinValue(value, state.CurrentZone, state.CurrentNet, state.CurrentNode);
}

// The host and node rows: label, the value cells blanked, then the value.
void ShowBlankedValue(Console& console, int row, std::string_view label, std::string_view value) {
  console.Move(row, 1);
  console.SetColour(kLabelColour);
  console.WriteLine(label);
  console.Move(row, kValueColumn);
  console.SetColour(kValueColour);
  // Wipes the earlier value first: 1:10\5 written straight over 1:10\125 would leave 1:10\525 to
  // be read.
  console.WriteLine(kValueBlanks);
  // Back to the value's column, since writing the blanks has moved the cursor.
  console.Move(row, kValueColumn);
  console.SetColour(kValueColour);
  console.WriteLine(value);
  console.EndUpdate();
}

}  // namespace

Text TitleText(std::string_view network_name) {
  Text title = "Processing ";
  title += network_name;
  return title += " Nodelist File...";
}

void ClearConsole(Console& console) {
  console.Clear();
  console.SetColour(kTitleColour);
  console.EndUpdate();
}

void ShowTitle(const RunState& state, Console& console) {
  console.WriteLine(TitleText(state.NetworkName));
  console.WriteLine("");
  console.SetColour(kLabelColour);
  console.EndUpdate();
}

void ShowZone(const RunState& state, Console& console) {
  console.SetColour(kLabelColour);
  console.Move(3, 1);
  console.WriteLine("Found Zone : ");
  console.Move(3, kValueColumn);
  console.SetColour(kValueColour);
  console.WriteLine(ZoneValue(state));
  console.EndUpdate();
}

void ShowHost(const RunState& state, Console& console, Text& value) {
  ShowBlankedValue(console, 5, "Found Host : ", HostValue(state, value));
}

void ShowNode(const RunState& state, Console& console, Text& value) {
  ShowBlankedValue(console, 7, "Found Node : ", NodeValue(state, value));
}

void PrepareCompletion(Console& console) {
  console.SetColour(kCompletionColour);
  console.Move(8, 1);
  console.EndUpdate();
}

void ShowCompletion(Console& console) {
  console.WriteLine(kCompletionText);
  console.EndUpdate();
}

}  // namespace tabulon
