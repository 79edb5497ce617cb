// The two ways a run ends early: a Failure carries the error of what went wrong; a
// BreakRequest carries the signal (Ctrl+C, SIGTERM, SIGHUP) that stopped it.
#pragma once

#include <exception>

#include "common/error.h"

namespace tabulon {

class Failure : public std::exception {
 public:
  explicit Failure(Error error) : error_(error) {}
  Error error() const { return error_; }
  // The number the report shows and the process exits with.
  int number() const { return Number(error_); }
  const char* what() const noexcept override { return "tabulon failure"; }

 private:
  Error error_;
};

[[noreturn]] inline void Raise(Error error) { throw Failure(error); }

class BreakRequest : public std::exception {
 public:
  explicit BreakRequest(int signal) : signal_(signal) {}
  int signal() const { return signal_; }
  const char* what() const noexcept override { return "tabulon break"; }

 private:
  int signal_;
};

}  // namespace tabulon
