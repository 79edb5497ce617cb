#include "files/nodelist_search.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "common/failure.h"
#include "files/file_errors.h"
#include "files/file_names.h"

namespace tabulon {
namespace {

bool Skipped(std::string_view name, const FileId& id, const SearchSkips& skips) {
  if (std::find(skips.files.begin(), skips.files.end(), id) != skips.files.end()) return true;
  return !skips.hidden_prefix.empty() && BeginsWithFolded(name, skips.hidden_prefix);
}

}  // namespace

std::vector<Candidate> FindCandidates(FileSystem& files, std::string_view pattern,
                                      const SearchSkips& skips) {
  const PathParts parts = SplitPath(pattern);
  if (BadName(parts.directory) || parts.name.find('\0') != std::string_view::npos)
    Raise(Error::kBadFileName, pattern);
  // No name before the extension: ".*"
  if (parts.name.rfind('.') == 0) Raise(Error::kBadFileName, pattern);
  const std::string directory = ResolvePath(files, parts.directory);
  std::vector<std::string> names;
  if (const int error = files.ListFolder(directory, names); error != 0) {
    if (error == ENOENT || error == ENOTDIR) return {};
    RaiseErrno(files, error, Access::kSearch, pattern, directory + std::string(parts.name));
  }
  std::vector<Candidate> found;
  for (std::string& name : names) {
    if (!MatchesWildcard(parts.name, name)) continue;
    FileStat stat;  // links followed: a link to a regular file counts as one
    if (files.Stat(directory + name, stat) != 0 || stat.kind != FileKind::kFile) continue;
    if (Skipped(name, stat.id, skips)) continue;
    found.push_back(Candidate{std::move(name), stat});
  }
  return found;
}

}  // namespace tabulon
