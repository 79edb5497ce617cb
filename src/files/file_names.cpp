/*
 * Matches names and finds them on disk, comparing byte by byte with only ASCII letters folded, so
 * the locale plays no part. A wildcard match splits pattern and name at their last dots and
 * compares the halves apart. ResolvePath goes through a path from left to right, looking each
 * component up in the folder resolved so far, and IdentifyFile relies on it to reach the file.
 */
#include "files/file_names.h"

#include <cerrno>
#include <cstddef>
#include <vector>

namespace tabulon {
namespace {

constexpr char AsciiUpper(char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}

bool Folded(char a, char b) { return AsciiUpper(a) == AsciiUpper(b); }

// Glob match of one part; iterative with one backtrack point, linear in practice.
bool MatchPart(std::string_view pattern, std::string_view text) {
  // `star` is the last "*" met and `resume` the text position up to which it has swallowed bytes.
  // On a mismatch the star takes one more byte and matching restarts just after it: "a*c" on
  // "abcc" pairs its c with the third byte, finds text left over, backs up and ends on the fourth.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' || (pattern[p] != '*' && Folded(pattern[p], text[t])))) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

struct NameParts {
  std::string_view name;
  std::string_view extension;
};

NameParts SplitName(std::string_view name) {
  const auto dot = name.rfind('.');
  // No dot means an empty extension, so "*" matches "list" but not "list.txt", while "*.*" matches
  // both.
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return true;
  const NameParts want = SplitName(pattern);
  const NameParts have = SplitName(name);
  return MatchPart(want.name, have.name) && MatchPart(want.extension, have.extension);
}

bool SameNameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!Folded(a[i], b[i])) return false;
  return true;
}

bool BeginsWithFolded(std::string_view name, std::string_view prefix) {
  return name.size() >= prefix.size() && SameNameFolded(name.substr(0, prefix.size()), prefix);
}

bool HasWildcard(std::string_view text) {
  return text.find_first_of("*?") != std::string_view::npos;
}

bool BadName(std::string_view path) {
  return HasWildcard(path) || path.find('\0') != std::string_view::npos;
}

PathParts SplitPath(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return {{}, path};
  // Keeping the slash lets "/list" give "/" and not "", which stands for the current folder.
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string ResolvePath(FileSystem& files, std::string_view path) {
  std::string resolved;
  bool resolving = true;  // once a component matches nothing, the rest stays as written
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    std::string taken(part);
    if (resolving && !part.empty() && part != "." && part != "..") {
      FileStat stat;
      if (const int error = files.LinkStat(resolved + taken, stat); error != 0) {
        const std::string* folded = nullptr;
        // Only a missing entry leads to a search of the folder; after any other error the
        // component and the rest of the path stay as written.
        if (error == ENOENT && files.ListFolder(resolved, names) == 0)
          for (const std::string& name : names)
            if (SameNameFolded(name, part)) {
              folded = &name;
              break;
            }
        if (folded == nullptr) {
          resolving = false;
        } else {
          taken = *folded;
        }
      }
    }
    resolved += taken;
    // A slash goes back only where one was found, so "a//b/" keeps all of its slashes.
    if (end < path.size()) resolved.push_back('/');
    start = end + 1;
  }
  return resolved;
}

bool DirectoryExists(FileSystem& files, std::string_view directory) {
  FileStat stat;
  return files.Stat(directory, stat) == 0 && stat.kind == FileKind::kDirectory;
}

std::optional<FileId> IdentifyFile(FileSystem& files, std::string_view path) {
  // Tested before the disk is touched: an empty name would otherwise resolve to "", and a wildcard
  // names no single file.
  if (path.empty() || BadName(path)) return std::nullopt;
  FileStat stat;
  if (files.Stat(ResolvePath(files, path), stat) != 0) return std::nullopt;
  return stat.id;
}

}  // namespace tabulon
