#include "files_world.h"

#include <filesystem>

#include "common/failure.h"
#include "platform/memory_file_system.h"
#include "platform/posix_file_system.h"
#include "support/temp_dir.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

class PosixWorld : public FilesWorld {
 public:
  PosixWorld() : old_(fs::current_path()) { fs::current_path(dir_.path()); }
  ~PosixWorld() override {
    files_.CloseAll();
    fs::current_path(old_);
  }
  FileSystem& files() override { return files_; }
  void Dir(const std::string& path) override { fs::create_directory(path); }
  void File(const std::string& path, std::string_view bytes) override { WriteFile(path, bytes); }
  std::optional<std::string> Bytes(const std::string& path) override {
    if (!fs::is_regular_file(fs::symlink_status(path))) return std::nullopt;
    return ReadFile(path);
  }
  int EntryCount() override {
    return static_cast<int>(std::distance(fs::directory_iterator("."), fs::directory_iterator()));
  }

 private:
  TempDir dir_;
  fs::path old_;
  PosixFileSystem files_;
};

class MemoryWorld : public FilesWorld {
 public:
  FileSystem& files() override { return files_; }
  void Dir(const std::string& path) override { files_.AddDirectory(path); }
  void File(const std::string& path, std::string_view bytes) override { files_.AddFile(path, bytes); }
  std::optional<std::string> Bytes(const std::string& path) override { return files_.Contents(path); }
  int EntryCount() override {
    int count = 0;
    for (const std::string& name : files_.Names()) count += name.find('/') == std::string::npos;
    return count;
  }

 private:
  MemoryFileSystem files_;
};

}  // namespace

Session& FilesWorld::session() { return session_ ? *session_ : NewSession(); }

Session& FilesWorld::NewSession() {
  session_ = std::make_unique<Session>(Platform{files(), screen_, keyboard_, clock_});
  return *session_;
}

std::unique_ptr<FilesWorld> MakePosixWorld() { return std::make_unique<PosixWorld>(); }
std::unique_ptr<FilesWorld> MakeMemoryWorld() { return std::make_unique<MemoryWorld>(); }

}  // namespace tabulon::testing
