// The error number an action raises, for tests that check where a run fails and
// with which number.
#pragma once

#include <functional>

namespace tabulon::testing {

// The number of the Failure `action` raises; 0 when it raises none.
int FailureOf(const std::function<void()>& action);

}  // namespace tabulon::testing
