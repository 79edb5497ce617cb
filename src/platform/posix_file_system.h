// The file system of the running program: numbered handles over real descriptors,
// names resolved one component at a time with ASCII case folding, errno mapped to errors.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace tabulon {

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem() = default;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;
  ~PosixFileSystem() override;

  int Open(std::string_view path) override;
  void Close(int handle) override;
  void CloseAll() override;
  std::size_t Read(int handle, char* buffer, std::size_t size) override;
  void Write(int handle, std::string_view bytes) override;
  FileId Identity(int handle) override;
  FileStamp Stamp(int handle) override;
  std::int64_t Seek(int handle, std::int64_t offset, int whence) override;
  void SetPermissions(int handle, unsigned bits) override;
  unsigned NewFilePermissions() override;
  void Sync(int handle) override;
  std::optional<FileId> Identify(std::string_view path) override;
  EntryInfo Inspect(std::string_view path) override;
  NewFile CreateUnique(std::string_view prefix) override;
  void Rename(std::string_view from, std::string_view to) override;
  bool DeleteIfSame(std::string_view path, const FileId& id) override;
  Text FindFirstMatch(std::string_view pattern, const SearchSkips& skips,
                      MatchCount* count = nullptr) override;

 private:
  struct Slot {
    int fd = -1;
    FileId id;
    std::int64_t position = 0;  // the descriptor's offset, kept here so a write needs no lseek
  };
  Slot& Get(int handle);
  // Gives the open descriptor `fd` the lowest free handle.
  int Adopt(int fd, const FileId& id);

  std::vector<Slot> slots_ = std::vector<Slot>(1);  // handle 0 is never used
};

// The name of `path` on disk: each component taken exactly when such an entry
// exists, else the first entry in directory order equal to it with ASCII letters folded;
// components that match nothing are kept as written.
std::string ResolvePath(std::string_view path);

}  // namespace tabulon
