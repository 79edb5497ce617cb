// The hidden new pages that runs ended by SIGKILL, a crash or a power cut leave in the
// page's folder, told from a live run's by the lock every run holds on its own.
#pragma once

#include <string_view>

#include "platform/file_system.h"

namespace tabulon {

// Removes from `folder` every regular file named `prefix` + a unique suffix that no open
// file holds locked. One held by a live run, one this process may not open (another
// account's), and anything else stays; a leftover that cannot be removed waits for the
// next run. Answers 0, else the error of the folder's listing.
int RemoveLeftoverPages(FileSystem& files, Folder& folder, std::string_view prefix);

}  // namespace tabulon
