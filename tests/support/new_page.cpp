/*
 * Finds the hidden file that stands for a page by matching listed names against a prefix built
 * from the page's path, and reads its bytes.
 */
#include "support/new_page.h"

#include "files/file_names.h"

namespace tabulon::testing {

std::optional<std::string> NewPageName(const std::vector<std::string>& names,
                                       std::string_view page) {
  const PathParts parts = SplitPath(page);
  const std::string prefix = std::string(parts.directory) + "." + std::string(parts.name) + ".";
  std::optional<std::string> found;
  int count = 0;
  for (const std::string& name : names) {
    // The suffix may hold no slash: with the prefix ".p." the name ".p.x" matches, but ".p.x/y"
    // lies deeper and does not.
    if (name.starts_with(prefix) && name.find('/', prefix.size()) == std::string::npos) {
      found = name;
      ++count;
    }
  }
  return count == 1 ? found : std::nullopt;
}

std::optional<std::string> NewPage(const MemoryFileSystem& files, std::string_view page) {
  const std::optional<std::string> name = NewPageName(files.Names(), page);
  return name ? files.Contents(*name) : std::nullopt;
}

}  // namespace tabulon::testing
