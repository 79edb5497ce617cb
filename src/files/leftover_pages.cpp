#include "files/leftover_pages.h"

#include <memory>
#include <string>
#include <vector>

#include "files/hidden_page_name.h"

namespace tabulon {
namespace {

// Removes the entry `name` when it is a dead run's hidden page.
void RemoveIfDead(FileSystem& files, Folder& folder, const std::string& name) {
  std::unique_ptr<File> file;
  if (files.OpenForReadingAt(folder, name, file) != 0) return;
  FileStat held;
  if (file->Stat(held) != 0 || held.kind != FileKind::kFile) return;
  // A live run holds its lock from the moment after the creation to its end.
  if (file->TryLock() != 0) return;
  // Removed only while this lock is held, and only the file it holds: a run that made
  // its page and lost it to this removal before its own lock finds its name gone.
  FileStat now;
  if (files.StatAt(folder, name, now) != 0 || now.id != held.id) return;
  if (files.UnlinkAt(folder, name) != 0) {
    // Left for the next run.
  }
}

}  // namespace

int RemoveLeftoverPages(FileSystem& files, Folder& folder, std::string_view prefix) {
  std::vector<std::string> names;
  if (const int error = files.ListFolderAt(folder, names); error != 0) return error;
  for (const std::string& name : names)
    if (IsHiddenPageName(name, prefix)) RemoveIfDead(files, folder, name);
  return 0;
}

}  // namespace tabulon
