/*
 * Lists the pattern's folder and puts each name through the wildcard, a stat of the entry itself,
 * the rules for links and the skips, in that order; what is left becomes a candidate. Refused
 * links go to the caller's list, while other entries drop out silently. A listing that fails for a
 * reason other than a missing folder raises.
 */
#include "files/nodelist_search.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "common/failure.h"
#include "files/file_errors.h"
#include "files/file_names.h"

namespace tabulon {
namespace {

// The id is that of a link's target, so a link to a skipped file is skipped too, whatever its
// name.
bool Skipped(std::string_view name, const FileId& id, const SearchSkips& skips) {
  if (std::find(skips.files.begin(), skips.files.end(), id) != skips.files.end()) return true;
  return !skips.hidden_prefix.empty() && BeginsWithFolded(name, skips.hidden_prefix);
}

}  // namespace

std::int64_t WholeSeconds(std::int64_t ns) {
  constexpr std::int64_t kSecond = 1'000'000'000;
  // Division truncates toward zero, so a negative remainder takes one more off: -1 ns gives 0 - 1
  // = -1, and -1'000'000'000 ns stays -1.
  return ns / kSecond - (ns % kSecond < 0 ? 1 : 0);
}

std::vector<Candidate> FindCandidates(FileSystem& files, std::string_view pattern,
                                      const SearchSkips& skips,
                                      std::vector<PassedOver>* passed_over) {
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
  const std::uint32_t user = files.UserId();
  // Moves the name out even for later use by nobody else, so the caller must go on to the next
  // entry.
  const auto pass_over = [&](std::string& name, PassedOver::Why why, std::uint32_t owner) {
    if (passed_over != nullptr) passed_over->push_back(PassedOver{std::move(name), why, owner});
  };
  std::vector<Candidate> found;
  for (std::string& name : names) {
    if (!MatchesWildcard(parts.name, name)) continue;
    FileStat entry;
    // An entry that cannot be examined, such as one deleted since the listing, is left out without
    // failing the search.
    if (files.LinkStat(directory + name, entry) != 0) continue;
    FileStat stat = entry;
    if (entry.kind == FileKind::kLink) {
      // Whoever may write the folder can plant a link to what only the run may read.
      if (entry.uid != user && entry.uid != 0) {
        pass_over(name, PassedOver::Why::kLinkOfAnother, entry.uid);
        continue;
      }
      if (files.Stat(directory + name, stat) != 0 || stat.kind != FileKind::kFile) {
        pass_over(name, PassedOver::Why::kLinkToNoFile, entry.uid);
        continue;
      }
    } else if (entry.kind != FileKind::kFile) {
      continue;
    }
    if (Skipped(name, stat.id, skips)) continue;
    const std::int64_t issued = WholeSeconds(stat.modified_ns);
    found.push_back(Candidate{std::move(name), stat, entry.kind == FileKind::kLink, false, issued});
  }
  return found;
}

}  // namespace tabulon
