#include "session_world.h"

#include <algorithm>
#include <utility>

#include "support/new_page.h"

namespace tabulon::testing {

FilesRun& SessionWorld::session() { return session_ ? *session_ : NewSession(); }

FilesRun& SessionWorld::NewSession() {
  // A page buffer of one byte: the new page holds each line as soon as it is handed over.
  session_ = std::make_unique<FilesRun>(world_->files(), 1);
  return *session_;
}

std::vector<std::string> SessionWorld::Names() {
  std::vector<std::string> names = world_->Listing("");
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> SessionWorld::NewPage(const std::string& page) {
  const std::optional<std::string> name = NewPageName(world_->Listing(""), page);
  return name ? Bytes(*name) : std::nullopt;
}

std::unique_ptr<SessionWorld> MakePosixSessionWorld() {
  return std::make_unique<SessionWorld>(MakePosixFileSystemWorld());
}
std::unique_ptr<SessionWorld> MakeMemorySessionWorld() {
  return std::make_unique<SessionWorld>(MakeMemoryFileSystemWorld());
}

}  // namespace tabulon::testing
