// What the user sees of a run, chosen once at its start: the progress screen with its
// report and wait on a terminal, or a log of plain lines for a job without one.
#pragma once

#include <string_view>

#include "common/run_state.h"
#include "run/run_summary.h"

namespace tabulon {

class Progress {
 public:
  virtual ~Progress() = default;
  // The screen cleared for the run.
  virtual void Start() = 0;
  // "Processing NAME Nodelist File...".
  virtual void Title(const RunState& state) = 0;
  // The zone, host or node line just handled; each is called once per such line.
  virtual void Zone(const RunState& state) = 0;
  virtual void Host(const RunState& state) = 0;
  virtual void Node(const RunState& state) = 0;
  // Before the closing rows: the place and colour of the completion text.
  virtual void PrepareCompletion() = 0;
  // After the page is in place: "Processing Completed!" (and the log's summary).
  virtual void Completion(const RunSummary& summary) = 0;
  // A line of `EventLines` that warns and lets the run go on.
  virtual void Warning(std::string_view line) = 0;
  // The run has failed with `number`; `line` is its one line (see EventLines).
  virtual void Failed(int number, std::string_view line) = 0;
  // A break or a signal ended the run; `line` says which.
  virtual void Stopped(int signal, std::string_view line) = 0;
};

}  // namespace tabulon
