/*
 * Records what lies below a folder in a map keyed by relative path, and compares two such maps as
 * text. Map order makes the report come out in path order, with new entries after the gone and
 * changed ones.
 */
#include "support/file_tree.h"

#include <sys/stat.h>

#include "support/temp_dir.h"

namespace tabulon::testing {

namespace fs = std::filesystem;

FileTree SnapshotTree(const fs::path& root) {
  FileTree tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    struct stat info;
    // lstat describes a link itself and not its target; with stat the link branch below would
    // never be reached.
    if (::lstat(entry.path().c_str(), &info) != 0) continue;
    // The + 1 skips the separator, so `root` must come without a trailing slash: below "/t/a" the
    // entry "/t/a/b/c" gets the key "b/c".
    TreeEntry& item = tree[entry.path().string().substr(root.string().size() + 1)];
    item.mode = info.st_mode & 07777;
    if (S_ISREG(info.st_mode)) {
      item.type = 'f';
      item.bytes = ReadFile(entry.path());
    } else if (S_ISDIR(info.st_mode)) {
      item.type = 'd';
    } else if (S_ISLNK(info.st_mode)) {
      item.type = 'l';
      item.bytes = fs::read_symlink(entry.path()).string();
    } else {
      item.type = 'o';
    }
  }
  return tree;
}

std::string TreeChanges(const FileTree& before, const FileTree& after) {
  std::string changes;
  for (const auto& [path, entry] : before) {
    const auto now = after.find(path);
    if (now == after.end()) {
      changes += "gone: " + path + "\n";
    } else if (!(now->second == entry)) {
      changes += "changed: " + path + "\n";
    }
  }
  for (const auto& [path, entry] : after)
    if (!before.contains(path)) changes += "new: " + path + "\n";
  return changes;
}

}  // namespace tabulon::testing
