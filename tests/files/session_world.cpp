#include "session_world.h"

#include <algorithm>
#include <utility>

namespace tabulon::testing {

Session& SessionWorld::session() { return session_ ? *session_ : NewSession(); }

Session& SessionWorld::NewSession() {
  session_ = std::make_unique<Session>(fake_.platform);
  return *session_;
}

std::vector<std::string> SessionWorld::Names() {
  std::vector<std::string> names = world_->Listing("");
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> SessionWorld::NewPage(const std::string& page) {
  std::optional<std::string> found;
  for (const std::string& name : world_->Listing(""))
    if (name.starts_with("." + page + ".")) found = found ? std::nullopt : Bytes(name);
  return found;
}

std::unique_ptr<SessionWorld> MakePosixSessionWorld() { return std::make_unique<SessionWorld>(MakePosixFileSystemWorld()); }
std::unique_ptr<SessionWorld> MakeMemorySessionWorld() { return std::make_unique<SessionWorld>(MakeMemoryFileSystemWorld()); }

}  // namespace tabulon::testing
