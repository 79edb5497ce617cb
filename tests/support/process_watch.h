// Watching a child process of the tests from outside: its state as the kernel shows
// it, a wait until it sleeps, and its end collected within a time limit.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace tabulon::testing {

// The state letter of `pid` in /proc/<pid>/stat ('S' asleep, 'Z' ended, unreaped);
// 0 when it is gone.
char ProcessState(pid_t pid);

// Waits until `pid` sleeps; false when it ends or `limit` passes first.
bool WaitUntilAsleep(pid_t pid, std::chrono::milliseconds limit);

// Reaps the child `pid`: its exit code, or 128 plus the signal that ended it (with
// `*core` set when it dumped core). -1 when it still runs after `limit` (it is killed
// and reaped then) or cannot be waited for.
int ReapWithin(pid_t pid, std::chrono::milliseconds limit, bool* core = nullptr);

// Kills the child `pid` and reaps it.
void KillAndReap(pid_t pid);

}  // namespace tabulon::testing
