#include "support/file_system_world.h"

#include <filesystem>

#include "platform/memory_file_system.h"
#include "platform/posix_file_system.h"
#include "support/temp_dir.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

class PosixFileSystemWorld : public FileSystemWorld {
 public:
  PosixFileSystemWorld() : old_(fs::current_path()) { fs::current_path(dir_.path()); }
  ~PosixFileSystemWorld() override {
    files_.CloseAll();
    fs::current_path(old_);
  }
  FileSystem& files() override { return files_; }
  void Dir(const std::string& path) override { fs::create_directory(path); }
  void File(const std::string& path, std::string_view bytes) override { WriteFile(path, bytes); }
  std::optional<std::string> Bytes(const std::string& path) override {
    if (!fs::is_regular_file(fs::symlink_status(path))) return std::nullopt;
    return testing::ReadFile(path);
  }
  std::vector<std::string> Listing(const std::string& directory) override {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory.empty() ? "." : directory))
      names.push_back(entry.path().filename().string());
    return names;
  }

 private:
  TempDir dir_;
  fs::path old_;
  PosixFileSystem files_;
};

class MemoryFileSystemWorld : public FileSystemWorld {
 public:
  FileSystem& files() override { return files_; }
  void Dir(const std::string& path) override { files_.AddDirectory(path); }
  void File(const std::string& path, std::string_view bytes) override {
    files_.AddFile(path, bytes);
  }
  std::optional<std::string> Bytes(const std::string& path) override {
    return files_.Contents(path);
  }
  std::vector<std::string> Listing(const std::string& directory) override {
    std::vector<std::string> names;
    const std::string prefix = directory.empty() ? "" : directory + "/";
    for (const std::string& name : files_.Names())
      if (name.starts_with(prefix) && name.find('/', prefix.size()) == std::string::npos)
        names.push_back(name.substr(prefix.size()));
    return names;
  }

 private:
  MemoryFileSystem files_;
};

}  // namespace

std::string FileSystemWorld::ReadAll(int handle) {
  std::string bytes;
  char buffer[7];  // small, so that reads come in several pieces
  while (const std::size_t got = files().Read(handle, buffer, sizeof buffer))
    bytes.append(buffer, got);
  return bytes;
}

std::string FileSystemWorld::ReadFile(std::string_view path) {
  const int handle = files().Open(path);
  std::string bytes = ReadAll(handle);
  files().Close(handle);
  return bytes;
}

std::unique_ptr<FileSystemWorld> MakePosixFileSystemWorld() {
  return std::make_unique<PosixFileSystemWorld>();
}
std::unique_ptr<FileSystemWorld> MakeMemoryFileSystemWorld() {
  return std::make_unique<MemoryFileSystemWorld>();
}

}  // namespace tabulon::testing
