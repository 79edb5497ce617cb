// Whether a run can give its new page the old page's owner and group, and the refusal
// that says how to make it so when it cannot.
#pragma once

#include <string_view>

#include "platform/file_system.h"

namespace tabulon {

// A new page made in the folder `folder` (its stat) belongs to the run's user, and to the
// folder's group when the folder is setgid, else to the run's group. Raises 75 naming
// `path` unless the run can give it the owner and group of `old`: as root; as the owner
// of `old` with its group already the new page's, or a group the run is in. The
// refusal's detail names the page's owner and group, the run's user and the fixes;
// `folder_path` is the folder as the run found it ("" for the current one).
void CheckOwnerCanBeKept(FileSystem& files, const FileStat& old, const FileStat& folder,
                         std::string_view path, std::string_view folder_path);

}  // namespace tabulon
