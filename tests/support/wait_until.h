// Waiting for what another process or thread makes true: a condition looked at again
// after a short nap, until it holds or the test's patience runs out.
#pragma once

#include <chrono>
#include <functional>

namespace tabulon::testing {

// How long a test waits for a run to reach a point it is bound to reach.
inline constexpr std::chrono::milliseconds kPatience{10000};

// True once `condition` holds, looked at every 2 ms; false when `limit` passes first.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = kPatience);

}  // namespace tabulon::testing
