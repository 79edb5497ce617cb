// A tree of files and the file system that sees it, on the real disk (a scratch
// directory made the current one) or in memory, so file tests run on both alike.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace tabulon::testing {

class FileSystemWorld {
 public:
  virtual ~FileSystemWorld() = default;
  virtual FileSystem& files() = 0;
  virtual void Dir(const std::string& path) = 0;
  virtual void File(const std::string& path, std::string_view bytes) = 0;
  // Sets the modification time of `path` to `seconds` after the epoch.
  virtual void SetModified(const std::string& path, std::int64_t seconds) = 0;
  // The bytes of the entry named exactly `path`, if it is a file.
  virtual std::optional<std::string> Bytes(const std::string& path) = 0;
  // The files the file system under test holds open now, beyond those it held when
  // the world was made.
  virtual int OpenFiles() = 0;
  // The names of `directory` ("" for the current one) in directory order.
  virtual std::vector<std::string> Listing(const std::string& directory) = 0;

  // The bytes of the input `path` read through the file system under test, by the
  // program's name rules, in small pieces.
  std::string ReadFile(std::string_view path);
};

std::unique_ptr<FileSystemWorld> MakePosixFileSystemWorld();
std::unique_ptr<FileSystemWorld> MakeMemoryFileSystemWorld();

// One of the two places a parameterised test runs in, named for the test's name.
template <class World>
struct WorldKind {
  const char* name;
  std::unique_ptr<World> (*make)();
};
// The test name for the world a case runs in ("Posix", "Memory").
inline constexpr auto kWorldName = [](const auto& info) { return std::string(info.param.name); };

inline constexpr WorldKind<FileSystemWorld> kBothFileSystemWorlds[] = {
    {"Posix", MakePosixFileSystemWorld}, {"Memory", MakeMemoryFileSystemWorld}};

}  // namespace tabulon::testing
