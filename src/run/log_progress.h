// The log of a run without a terminal: the title, the summary and the completion on
// standard output; warnings, the failure and the break as one line each on standard error.
#pragma once

#include "platform/log.h"
#include "run/progress.h"

namespace tabulon {

// A line standard output does not take is a failure (61 for a full disk or a file
// size limit, 75 for a reader that has gone away, 57 for any other error), naming
// kStandardOutput. A line standard error does not take is lost: there is nowhere
// else to tell of it.
class LogProgress final : public Progress {
 public:
  explicit LogProgress(Log& log) : log_(log) {}

  void Start() override {}
  void Title(const RunState& state) override;
  // The progress of single lines is not even built.
  void Zone(const RunState&) override {}
  void Host(const RunState&) override {}
  void Node(const RunState&) override {}
  void PrepareCompletion() override {}
  // "NODELIST -> PAGE: Z zone, H host, N node and C comment rows", then
  // "Processing Completed!".
  void Completion(const RunSummary& summary) override;
  void Warning(std::string_view line) override { log_.WriteErr(line); }
  void Failed(int, std::string_view line) override { log_.WriteErr(line); }
  void Stopped(int, std::string_view line) override { log_.WriteErr(line); }

 private:
  void Put(std::string_view line);
  Log& log_;
};

}  // namespace tabulon
