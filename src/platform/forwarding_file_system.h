// A file system that hands every call on to another one. A decorator derives from it
// and overrides only the calls it changes (counting, dropping or disturbing writes).
#pragma once

#include "platform/file_system.h"

namespace tabulon {

// Handles are the wrapped system's own numbers, passed through unchanged, so a handle got here
// also works on the inner system directly.
class ForwardingFileSystem : public FileSystem {
 public:
  // The inner system is borrowed, not owned, and must outlive this object.
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  int Open(std::string_view path) override { return inner_.Open(path); }
  void Close(int handle) override { inner_.Close(handle); }
  void CloseAll() override { inner_.CloseAll(); }
  std::size_t Read(int handle, char* buffer, std::size_t size) override {
    return inner_.Read(handle, buffer, size);
  }
  void Write(int handle, std::string_view bytes) override { inner_.Write(handle, bytes); }
  FileId Identity(int handle) override { return inner_.Identity(handle); }
  FileStamp Stamp(int handle) override { return inner_.Stamp(handle); }
  std::int64_t Seek(int handle, std::int64_t offset, int whence) override {
    return inner_.Seek(handle, offset, whence);
  }
  void SetPermissions(int handle, unsigned bits) override { inner_.SetPermissions(handle, bits); }
  unsigned NewFilePermissions() override { return inner_.NewFilePermissions(); }
  void Sync(int handle) override { inner_.Sync(handle); }
  std::optional<FileId> Identify(std::string_view path) override { return inner_.Identify(path); }
  EntryInfo Inspect(std::string_view path) override { return inner_.Inspect(path); }
  NewFile CreateUnique(std::string_view prefix) override { return inner_.CreateUnique(prefix); }
  void Rename(std::string_view from, std::string_view to) override { inner_.Rename(from, to); }
  bool DeleteIfSame(std::string_view path, const FileId& id) override {
    return inner_.DeleteIfSame(path, id);
  }
  // The default for `count` is repeated because C++ takes default arguments from the static type
  // of the call, not from the base function.
  Text FindFirstMatch(std::string_view pattern, const SearchSkips& skips,
                      MatchCount* count = nullptr) override {
    return inner_.FindFirstMatch(pattern, skips, count);
  }

 protected:
  // An override does its own work and calls this for the real effect. Calls that the inner system
  // makes on itself do not come back through the overrides: when MemoryFileSystem::Write closes a
  // handle on a full disk, a decorator's Close is not run.
  FileSystem& inner() { return inner_; }

 private:
  FileSystem& inner_;
};

}  // namespace tabulon
