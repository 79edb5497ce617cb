// A file system that passes every call on to another and runs a test's action right
// after a chosen write, so that a fault arrives in the middle of a run.
#pragma once

#include <functional>

#include "platform/file_system.h"

namespace tabulon::testing {

class ActingFileSystem : public FileSystem {
 public:
  explicit ActingFileSystem(FileSystem& inner) : inner_(inner) {}

  // Runs `action` once, right after write number `count` (counted from 1) returns.
  void AfterWrite(int count, std::function<void()> action);
  // Writes asked for so far, whether they succeeded or not.
  int writes() const { return writes_; }

  int Open(std::string_view path, OpenMode mode) override { return inner_.Open(path, mode); }
  void Close(int handle) override { inner_.Close(handle); }
  void CloseAll() override { inner_.CloseAll(); }
  std::size_t Read(int handle, char* buffer, std::size_t size) override { return inner_.Read(handle, buffer, size); }
  void Write(int handle, std::string_view bytes) override;
  void Seek(int handle, std::int64_t offset) override { inner_.Seek(handle, offset); }
  std::int64_t Position(int handle) override { return inner_.Position(handle); }
  std::int64_t Size(int handle) override { return inner_.Size(handle); }
  FileId Identity(int handle) override { return inner_.Identity(handle); }
  bool IsOpenForReading(const FileId& id) override { return inner_.IsOpenForReading(id); }
  std::optional<FileId> Identify(std::string_view path) override { return inner_.Identify(path); }
  void Delete(std::string_view path) override { inner_.Delete(path); }
  Text FindFirstMatch(std::string_view pattern, const std::optional<FileId>& skip) override {
    return inner_.FindFirstMatch(pattern, skip);
  }

 private:
  FileSystem& inner_;
  int writes_ = 0;
  int act_after_ = 0;
  std::function<void()> action_;
};

}  // namespace tabulon::testing
