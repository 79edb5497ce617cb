// A directory of files and a run's files over it, on the real disk (a scratch directory
// made the current one) or in memory, so the files tests run on both alike.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "support/failure_of.h"
#include "support/file_system_world.h"
#include "support/files_run.h"

namespace tabulon::testing {

// The files of a test and a run over them.
class SessionWorld {
 public:
  explicit SessionWorld(std::unique_ptr<FileSystemWorld> world) : world_(std::move(world)) {}

  FileSystem& files() { return world_->files(); }
  void Dir(const std::string& path) { world_->Dir(path); }
  void File(const std::string& path, std::string_view bytes) { world_->File(path, bytes); }
  void SetModified(const std::string& path, std::int64_t seconds) {
    world_->SetModified(path, seconds);
  }
  // The bytes of the file named exactly `path`; nothing when there is none.
  std::optional<std::string> Bytes(const std::string& path) { return world_->Bytes(path); }
  // The files held open now, beyond those held when the world was made.
  int OpenFiles() { return world_->OpenFiles(); }
  // The number of entries in the current directory.
  int EntryCount() { return static_cast<int>(world_->Listing("").size()); }
  // The names in the current directory, sorted.
  std::vector<std::string> Names();
  // The bytes of the hidden new page of `page` (a name in the current directory) while
  // a run writes it; nothing when there is none.
  std::optional<std::string> NewPage(const std::string& page);

  // A fresh run over these files.
  FilesRun& session();
  FilesRun& NewSession();

 private:
  std::unique_ptr<FileSystemWorld> world_;
  std::unique_ptr<FilesRun> session_;
};

std::unique_ptr<SessionWorld> MakePosixSessionWorld();
std::unique_ptr<SessionWorld> MakeMemorySessionWorld();

using SessionWorldKind = WorldKind<SessionWorld>;
inline constexpr SessionWorldKind kBothSessionWorlds[] = {{"Posix", MakePosixSessionWorld},
                                                          {"Memory", MakeMemorySessionWorld}};

}  // namespace tabulon::testing
