// The two ways a run ends early: a Failure carries the error number of what went
// wrong; a BreakRequest carries the signal (Ctrl+C, SIGTERM, SIGHUP) that stopped it.
#pragma once

#include <exception>

namespace tabulon {

class Failure : public std::exception {
 public:
  explicit Failure(int number) : number_(number) {}
  int number() const { return number_; }
  const char* what() const noexcept override { return "tabulon failure"; }

 private:
  int number_;
};

[[noreturn]] inline void Raise(int number) { throw Failure(number); }

class BreakRequest : public std::exception {
 public:
  explicit BreakRequest(int signal) : signal_(signal) {}
  int signal() const { return signal_; }
  const char* what() const noexcept override { return "tabulon break"; }

 private:
  int signal_;
};

}  // namespace tabulon
