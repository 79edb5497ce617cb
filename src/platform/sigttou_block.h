// Terminal settings changed even from the background: while the block lives, SIGTTOU
// is held off, so a change goes through instead of stopping the process.
#pragma once

#include <signal.h>

namespace tabulon {

class SigttouBlock {
 public:
  SigttouBlock() {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before_);
  }
  ~SigttouBlock() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SigttouBlock(const SigttouBlock&) = delete;
  SigttouBlock& operator=(const SigttouBlock&) = delete;

 private:
  sigset_t before_;
};

}  // namespace tabulon
