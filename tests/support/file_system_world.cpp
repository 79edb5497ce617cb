/*
 * Gives file tests two interchangeable places to run in. A test sets up its tree through Dir, File
 * and SetModified, runs the code under test on files(), and checks the result through Bytes,
 * Listing and OpenFiles. The disk world changes the current directory, so the relative paths a
 * test uses mean the same in both worlds. ReadFile is written once in the base and reads through
 * files() of the world it is called on.
 */
#include "support/file_system_world.h"

#include <filesystem>

#include "files/input_file.h"
#include "platform/posix_file_system.h"
#include "support/fakes.h"
#include "support/memory_file_system.h"
#include "support/nodelist_checksum.h"
#include "support/temp_dir.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

class PosixFileSystemWorld : public FileSystemWorld {
 public:
  // The descriptors open at this point are counted so that OpenFiles can subtract them. The
  // current directory belongs to the whole process, so worlds alive together must be destroyed in
  // reverse order.
  PosixFileSystemWorld() : old_(fs::current_path()), open_at_start_(Descriptors()) {
    fs::current_path(dir_.path());
  }
  // Runs before the members are destroyed, so the scratch directory is no longer the current one
  // when `dir_` goes.
  ~PosixFileSystemWorld() override { fs::current_path(old_); }
  FileSystem& files() override { return files_; }
  int OpenFiles() override { return Descriptors() - open_at_start_; }
  void Dir(const std::string& path) override { fs::create_directory(path); }
  void File(const std::string& path, std::string_view bytes) override { WriteFile(path, bytes); }
  void SetModified(const std::string& path, std::int64_t seconds) override {
    testing::SetModified(path, seconds);
  }
  std::optional<std::string> Bytes(const std::string& path) override {
    // symlink_status does not follow links, so a link to a file gives nullopt, as a missing name
    // does.
    if (!fs::is_regular_file(fs::symlink_status(path))) return std::nullopt;
    // Qualified, because the plain name would find the inherited ReadFile, which goes through the
    // file system under test.
    return testing::ReadFile(path);
  }
  std::vector<std::string> Listing(const std::string& directory) override {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory.empty() ? "." : directory))
      names.push_back(entry.path().filename().string());
    return names;
  }

 private:
  // The process's open descriptors of files (folders and the listing's own left out).
  static int Descriptors() {
    int count = 0;
    std::error_code error;
    // The entries are links, which is_directory follows. An entry that cannot be examined sets
    // `error`, answers false and is counted.
    for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
      if (!fs::is_directory(entry.path(), error)) ++count;
    return count;
  }

  TempDir dir_;
  fs::path old_;
  int open_at_start_;
  PosixFileSystem files_;
};

class MemoryFileSystemWorld : public FileSystemWorld {
 public:
  FileSystem& files() override { return files_; }
  int OpenFiles() override { return files_.OpenHandles(); }
  void Dir(const std::string& path) override { files_.AddDirectory(path); }
  void File(const std::string& path, std::string_view bytes) override {
    files_.AddFile(path, bytes);
  }
  void SetModified(const std::string& path, std::int64_t seconds) override {
    // Nodes keep nanoseconds: 5 seconds are stored as 5'000'000'000.
    files_.SetModified(path, seconds * 1'000'000'000);
  }
  std::optional<std::string> Bytes(const std::string& path) override {
    return files_.Contents(path);
  }
  std::vector<std::string> Listing(const std::string& directory) override {
    std::vector<std::string> names;
    // For "a" the prefix is "a/": "a/b" gives "b", "a/b/c" is dropped for its further slash, and
    // "ab" does not match.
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

std::string FileSystemWorld::ReadFile(std::string_view path) {
  FakeBreakSignals breaks;
  const std::unique_ptr<FileSource> source = OpenInputFile(files(), breaks, path);
  std::string bytes;
  char buffer[7];  // small, so that reads come in several pieces
  while (const std::size_t got = source->Read(buffer, sizeof buffer)) bytes.append(buffer, got);
  return bytes;
}

std::unique_ptr<FileSystemWorld> MakePosixFileSystemWorld() {
  return std::make_unique<PosixFileSystemWorld>();
}
std::unique_ptr<FileSystemWorld> MakeMemoryFileSystemWorld() {
  return std::make_unique<MemoryFileSystemWorld>();
}

}  // namespace tabulon::testing
