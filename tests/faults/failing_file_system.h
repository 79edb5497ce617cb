// A file system that passes every call on to another, and makes one chosen call fail
// with the error that call would raise, so that a run can be stopped at any point.
#pragma once

#include "common/error.h"
#include "platform/forwarding_file_system.h"

namespace tabulon::testing {

class FailingFileSystem : public ForwardingFileSystem {
 public:
  // Call number `failing` (counted from 1) fails; 0: none does.
  FailingFileSystem(FileSystem& inner, int failing)
      : ForwardingFileSystem(inner), failing_(failing) {}
  // The calls that may fail, made so far.
  int calls() const { return calls_; }
  // The error of the call that failed, 0 while none has.
  int raised() const { return raised_; }

  int Open(std::string_view path) override;
  std::size_t Read(int handle, char* buffer, std::size_t size) override;
  void Write(int handle, std::string_view bytes) override;
  void SetPermissions(int handle, unsigned bits) override;
  void Sync(int handle) override;
  std::optional<FileId> Identify(std::string_view path) override;
  EntryInfo Inspect(std::string_view path) override;
  NewFile CreateUnique(std::string_view prefix) override;
  void Rename(std::string_view from, std::string_view to) override;
  Text FindFirstMatch(std::string_view pattern, const SearchSkips& skips,
                      MatchCount* count = nullptr) override;

 private:
  void Call(Error error);  // counts a call; raises `error` when it is the failing one

  int failing_;
  int calls_ = 0;
  int raised_ = 0;
};

}  // namespace tabulon::testing
