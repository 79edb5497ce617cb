// A folder's whole tree as it stands: every entry's type, permission bits and bytes
// (or a link's target), to tell that a run left everything as it was.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace tabulon::testing {

struct TreeEntry {
  char type = '?';  // 'f' file, 'd' directory, 'l' link, 'o' anything else
  unsigned mode = 0;
  std::string bytes;  // a file's bytes, a link's target
  friend bool operator==(const TreeEntry&, const TreeEntry&) = default;
};
using FileTree = std::map<std::string, TreeEntry>;  // by path below the root

FileTree SnapshotTree(const std::filesystem::path& root);
// The paths whose entries differ, one a line; empty when the trees are the same.
std::string TreeChanges(const FileTree& before, const FileTree& after);

}  // namespace tabulon::testing
