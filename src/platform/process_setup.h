// What the process settles before anything else: standard descriptors that exist, and
// a file-size limit or a reader gone that fails a write instead of killing the program.
#pragma once

namespace tabulon {

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null (0 for reading,
// 1 and 2 for writing), so that no file the run opens can take their numbers.
void OpenClosedStandardDescriptors();
// Ignores SIGXFSZ: a write past the file-size limit then fails with EFBIG.
void IgnoreFileSizeSignal();
// Ignores SIGPIPE: a write to a pipe or socket whose reader has gone then fails with
// EPIPE, which the log and the screen answer.
void IgnorePipeSignal();

}  // namespace tabulon
