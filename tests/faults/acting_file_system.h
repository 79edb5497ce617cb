// A file system that passes every call on to another and runs a test's action right
// after a chosen write, so that a fault arrives in the middle of a run.
#pragma once

#include <functional>

#include "support/forwarding_file_system.h"

namespace tabulon::testing {

class ActingFileSystem : public ForwardingFileSystem {
 public:
  explicit ActingFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

  // Runs `action` once, right after write number `count` (counted from 1) returns.
  void AfterWrite(int count, std::function<void()> action);
  // Writes asked for so far, whether they succeeded or not.
  int writes() const { return writes_; }

  int FileWrite(File& file, std::string_view bytes, std::size_t& written) override;

 private:
  int writes_ = 0;
  int act_after_ = 0;
  std::function<void()> action_;
};

}  // namespace tabulon::testing
