/*
 * Polls a condition on the calling thread until a steady-clock deadline, which wall clock changes
 * don't move.
 */
#include "support/wait_until.h"

#include <thread>

namespace tabulon::testing {

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    // Checked after the condition, so even a zero limit gets one look.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace tabulon::testing
