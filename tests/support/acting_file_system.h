// A file system that passes every call on to another and runs a test's action right
// after a chosen call, so that a fault or a signal arrives in the middle of a run.
#pragma once

#include <functional>

#include "support/forwarding_file_system.h"

namespace tabulon::testing {

class ActingFileSystem : public ForwardingFileSystem {
 public:
  // The calls of the commit point that an action can follow, in the order a run makes
  // them: a file's flush, the rename, the folder's flush.
  enum class Call { kFileSync, kRenameAt, kSyncFolder };

  explicit ActingFileSystem(FileSystem& inner) : ForwardingFileSystem(inner) {}

  // Runs `action` once, right after write number `count` (counted from 1) returns.
  void AfterWrite(int count, std::function<void()> action);
  // Runs `action` once, right after the first `call` returns.
  void After(Call call, std::function<void()> action);
  // Writes asked for so far, whether they succeeded or not.
  int writes() const { return writes_; }

  int FileWrite(File& file, std::string_view bytes, std::size_t& written) override;
  int FileSync(File& file) override;
  int RenameAt(Folder& folder, std::string_view from, std::string_view to) override;
  int SyncFolder(Folder& folder) override;

 private:
  // Returns `result` after running the action that waits for `call`, if one does.
  int Acted(Call call, int result);

  int writes_ = 0;
  int act_after_ = 0;
  std::function<void()> action_;
  Call call_ = Call::kFileSync;
  std::function<void()> call_action_;
};

}  // namespace tabulon::testing
