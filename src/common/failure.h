// The two ways a run ends early: a Failure carries the error of what went wrong, the
// file it concerns as the run named it and as found on disk, the line, what check failed
// and what the system said; a BreakRequest carries the signal (Ctrl+C, SIGTERM, SIGQUIT
// and the like) that stopped it.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  // The same file as found on disk, each component as the folder lists it: what the
  // failure's line shows. The path as used when no other name was found.
  const std::string& on_disk() const { return on_disk_.empty() ? path_ : on_disk_; }
  // The 1-based line of the file being read; 0 when the failure is in no such line.
  std::int64_t line() const { return line_; }
  // What check failed or what the system said beyond the error's message; may be empty.
  const std::string& detail() const { return detail_; }
  // The errno of the system call that failed; 0 when no call failed.
  int system_error() const { return system_error_; }
  // Where the file was looked for and where its name came from, in the order added.
  const std::vector<std::string>& notes() const { return notes_; }

  // Names the file as used and as found, unless the failure names one already.
  Failure& Concerning(std::string_view path, std::string_view on_disk = {}) {
    if (!path_.empty()) return *this;
    path_.assign(path);
    on_disk_.assign(on_disk);
    return *this;
  }
  Failure& Found(std::string_view on_disk) {
    on_disk_.assign(on_disk);
    return *this;
  }
  Failure& AtLine(std::int64_t line) {
    if (line_ == 0) line_ = line;
    return *this;
  }
  Failure& SaidBySystem(int error) {
    system_error_ = error;
    return *this;
  }
  Failure& Note(std::string note) {
    notes_.push_back(std::move(note));
    return *this;
  }
  const char* what() const noexcept override { return "tabulon failure"; }

 private:
  Error error_;
  std::string path_;
  std::string on_disk_;
  std::string detail_;
  std::int64_t line_ = 0;
  int system_error_ = 0;
  std::vector<std::string> notes_;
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
