#include "files_world.h"

#include <utility>

namespace tabulon::testing {

Session& FilesWorld::session() { return session_ ? *session_ : NewSession(); }

Session& FilesWorld::NewSession() {
  session_ = std::make_unique<Session>(Platform{files(), screen_, keyboard_, clock_});
  return *session_;
}

std::unique_ptr<FilesWorld> MakePosixWorld() { return std::make_unique<FilesWorld>(MakePosixFileWorld()); }
std::unique_ptr<FilesWorld> MakeMemoryWorld() { return std::make_unique<FilesWorld>(MakeMemoryFileWorld()); }

}  // namespace tabulon::testing
