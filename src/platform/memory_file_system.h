// A file system held in memory, with the same handle, naming and failure rules as
// the POSIX one: for tests and the fuzzer, which must not touch the disk.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace tabulon {

class MemoryFileSystem : public FileSystem {
 public:
  static constexpr int kMaxHandles = 15;

  // Builds the tree: directories must exist before what lies in them. AddFile on
  // an existing file's exact name replaces its bytes.
  void AddDirectory(std::string_view path);
  void AddFile(std::string_view path, std::string_view bytes);
  void SetReadOnly(std::string_view path, bool read_only = true);
  // Gives the file a modification time (every file has 0 until then).
  void SetModified(std::string_view path, std::int64_t modified_ns);
  // Total bytes all files may hold; a write past it is short ("disk full").
  void SetCapacity(std::size_t bytes) { capacity_ = bytes; }
  // The umask that new files are made under (022 at the start).
  void SetUmask(unsigned mask) { umask_ = mask & 0777; }

  // The bytes of the file `path` names exactly, if it exists.
  std::optional<std::string> Contents(std::string_view path) const;
  // The permission bits of the entry `path` names exactly, if it exists.
  std::optional<unsigned> Permissions(std::string_view path) const;
  // Names of every entry, in directory order.
  std::vector<std::string> Names() const;
  int OpenHandles() const;

  int Open(std::string_view path) override;
  void Close(int handle) override;
  void CloseAll() override;
  std::size_t Read(int handle, char* buffer, std::size_t size) override;
  void Write(int handle, std::string_view bytes) override;
  FileId Identity(int handle) override;
  FileStamp Stamp(int handle) override;
  std::int64_t Seek(int handle, std::int64_t offset, int whence) override;
  void SetPermissions(int handle, unsigned bits) override;
  unsigned NewFilePermissions() override { return 0666 & ~umask_; }
  void Sync(int handle) override { Get(handle); }
  std::optional<FileId> Identify(std::string_view path) override;
  EntryInfo Inspect(std::string_view path) override;
  NewFile CreateUnique(std::string_view prefix) override;
  void Rename(std::string_view from, std::string_view to) override;
  bool DeleteIfSame(std::string_view path, const FileId& id) override;
  Text FindFirstMatch(std::string_view pattern, const SearchSkips& skips,
                      MatchCount* count = nullptr) override;

 private:
  struct Entry {
    std::string path;  // normalised: components joined by "/"
    bool directory = false;
    bool read_only = false;
    std::uint64_t inode = 0;
    std::shared_ptr<std::string> bytes;  // shared with open handles, so a deleted file reads on
    unsigned permissions = 0666;
    std::int64_t modified_ns = 0;
  };
  struct Handle {
    bool open = false;
    bool writable = false;  // a new file; a file opened for reading is not
    std::uint64_t inode = 0;
    std::shared_ptr<std::string> bytes;
    std::size_t position = 0;
  };

  static std::string Normalise(std::string_view path);
  // The normalised path with each component taken exactly when such an entry exists,
  // else as the first entry of its directory whose UCase equals its UCase.
  std::string Resolve(std::string_view path) const;
  const Entry* Find(const std::string& resolved) const;
  Entry* Find(const std::string& resolved);
  bool DirectoryExists(const std::string& normalised_dir) const;
  Handle& Get(int handle);
  std::size_t UsedBytes() const;
  // Adds a file under the normalised name `path` with the bits of a new file.
  Entry& AddNewFile(const std::string& path);

  std::vector<Entry> entries_;
  std::array<Handle, kMaxHandles + 1> handles_{};  // index 0 unused
  std::uint64_t next_inode_ = 1;
  std::size_t capacity_ = static_cast<std::size_t>(-1);
  unsigned umask_ = 022;
  std::uint64_t next_suffix_ = 1;
};

}  // namespace tabulon
