#include "support/new_page.h"

#include "platform/wildcard.h"

namespace tabulon::testing {

std::optional<std::string> NewPage(const MemoryFileSystem& files, std::string_view page) {
  const PathParts parts = SplitPath(page);
  const std::string prefix = std::string(parts.directory) + "." + std::string(parts.name) + ".";
  std::optional<std::string> found;
  int count = 0;
  for (const std::string& name : files.Names()) {
    if (name.starts_with(prefix) && name.find('/', prefix.size()) == std::string::npos) {
      found = files.Contents(name);
      ++count;
    }
  }
  return count == 1 ? found : std::nullopt;
}

}  // namespace tabulon::testing
