// The two ways a run ends early: a Failure carries the error of what went wrong, the
// file it concerns as the run named it, the nodelist line and what check failed; a
// BreakRequest carries the signal (Ctrl+C, SIGTERM, SIGQUIT and the like) that stopped it.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "common/error.h"

namespace tabulon {

class Failure : public std::exception {
 public:
  explicit Failure(Error error, std::string path = {}, std::string detail = {})
      : error_(error), path_(std::move(path)), detail_(std::move(detail)) {}
  Error error() const { return error_; }
  // The number the report shows and the process exits with.
  int number() const { return Number(error_); }
  // The file the failure concerns, as the run used it; empty when it names none.
  const std::string& path() const { return path_; }
  // The 1-based nodelist line being handled; 0 when the failure is in no such line.
  std::int64_t line() const { return line_; }
  // What check failed or what the system said beyond the error's message; may be empty.
  const std::string& detail() const { return detail_; }

  // Names the file, unless the failure names one already.
  Failure& Concerning(std::string_view path) {
    if (path_.empty()) path_.assign(path);
    return *this;
  }
  Failure& AtLine(std::int64_t line) {
    if (line_ == 0) line_ = line;
    return *this;
  }
  const char* what() const noexcept override { return "tabulon failure"; }

 private:
  Error error_;
  std::string path_;
  std::string detail_;
  std::int64_t line_ = 0;
};

[[noreturn]] inline void Raise(Error error) { throw Failure(error); }
[[noreturn]] inline void Raise(Error error, std::string_view path, std::string_view detail = {}) {
  throw Failure(error, std::string(path), std::string(detail));
}

class BreakRequest : public std::exception {
 public:
  explicit BreakRequest(int signal) : signal_(signal) {}
  int signal() const { return signal_; }
  const char* what() const noexcept override { return "tabulon break"; }

 private:
  int signal_;
};

}  // namespace tabulon
