/*
 * Runs an action and turns a thrown Failure into its number; other exceptions pass through.
 */
#include "support/failure_of.h"

#include "common/failure.h"

namespace tabulon::testing {

int FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& failure) {
    return failure.number();
  }
  return 0;
}

}  // namespace tabulon::testing
