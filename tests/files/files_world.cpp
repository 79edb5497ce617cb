/*
 * Keeps a Session over a directory, built when first asked for and replaced on demand, and reads
 * the directory back for checks.
 */
#include "files_world.h"

#include <algorithm>
#include <utility>

namespace tabulon::testing {

Session& FilesWorld::session() { return session_ ? *session_ : NewSession(); }

Session& FilesWorld::NewSession() {
  // This destroys the earlier Session, so references handed out before no longer hold.
  session_ = std::make_unique<Session>(fake_.platform);
  return *session_;
}

std::vector<std::string> FilesWorld::Names() {
  std::vector<std::string> names = world_->Listing("");
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> FilesWorld::NewPage(const std::string& page) {
  std::optional<std::string> found;
  // For page.html a match starts with ".page.html."; a second match puts the result back to
  // nothing.
  for (const std::string& name : world_->Listing(""))
    if (name.starts_with("." + page + ".")) found = found ? std::nullopt : Bytes(name);
  return found;
}

std::unique_ptr<FilesWorld> MakePosixWorld() { return std::make_unique<FilesWorld>(MakePosixFileWorld()); }
std::unique_ptr<FilesWorld> MakeMemoryWorld() { return std::make_unique<FilesWorld>(MakeMemoryFileWorld()); }

}  // namespace tabulon::testing
