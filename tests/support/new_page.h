// The page a run is writing, before it is put in place: the hidden file beside the
// page's name that the writer makes for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/memory_file_system.h"

namespace tabulon::testing {

// The one name among `names` (paths as listed) that is "." + `page` + "." + a suffix
// in the folder of `page`; nothing when there is none, or more than one.
std::optional<std::string> NewPageName(const std::vector<std::string>& names,
                                       std::string_view page);

// The bytes of that file among all of `files`.
std::optional<std::string> NewPage(const MemoryFileSystem& files, std::string_view page);

}  // namespace tabulon::testing
