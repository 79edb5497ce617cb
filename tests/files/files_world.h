// A directory of files and a Session over it, on the real disk (a scratch directory
// made the current one) or in memory, so the files tests run on both alike.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "files/session.h"
#include "platform/fakes.h"
#include "platform/file_system.h"
#include "platform/memory_screen.h"
#include "support/failure_of.h"

namespace tabulon::testing {

class FilesWorld {
 public:
  virtual ~FilesWorld() = default;
  virtual FileSystem& files() = 0;
  virtual void Dir(const std::string& path) = 0;
  virtual void File(const std::string& path, std::string_view bytes) = 0;
  // The bytes of the file named exactly `path`; nothing when there is none.
  virtual std::optional<std::string> Bytes(const std::string& path) = 0;
  // The number of entries in the current directory.
  virtual int EntryCount() = 0;

  // A fresh run over these files.
  Session& session();
  Session& NewSession();

 private:
  MemoryScreen screen_;
  FakeKeyboard keyboard_;
  FixedClock clock_;
  std::unique_ptr<Session> session_;
};

std::unique_ptr<FilesWorld> MakePosixWorld();
std::unique_ptr<FilesWorld> MakeMemoryWorld();

struct WorldKind {
  const char* name;
  std::unique_ptr<FilesWorld> (*make)();
};
inline constexpr WorldKind kBothWorlds[] = {{"Posix", MakePosixWorld}, {"Memory", MakeMemoryWorld}};


}  // namespace tabulon::testing
