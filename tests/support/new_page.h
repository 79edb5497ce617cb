// The page a run is writing, before it is put in place: the hidden file beside the
// page's name that the writer makes for it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/memory_file_system.h"

namespace tabulon::testing {

// The bytes of the one file named "." + `page` + "." + a suffix in the folder of
// `page`; nothing when there is none (or more than one).
std::optional<std::string> NewPage(const MemoryFileSystem& files, std::string_view page);

}  // namespace tabulon::testing
