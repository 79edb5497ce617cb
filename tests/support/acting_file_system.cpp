/*
 * Each overridden call is carried out first, then a waiting action may run, and the call's own
 * result is returned unchanged. Write actions are matched by a running count, the other calls by
 * kind. The two have separate slots, so one of each can wait at once.
 */
#include "support/acting_file_system.h"

#include <utility>

namespace tabulon::testing {

void ActingFileSystem::AfterWrite(int count, std::function<void()> action) {
  // The count runs from construction, so a number already passed never fires.
  act_after_ = count;
  action_ = std::move(action);
}

void ActingFileSystem::After(Call call, std::function<void()> action) {
  call_ = call;
  call_action_ = std::move(action);
}

int ActingFileSystem::FileWrite(File& file, std::string_view bytes, std::size_t& written) {
  ++writes_;
  const int error = file.Write(bytes, written);
  if (writes_ == act_after_ && action_) std::exchange(action_, nullptr)();
  return error;
}

int ActingFileSystem::FileSync(File& file) { return Acted(Call::kFileSync, file.Sync()); }

int ActingFileSystem::RenameAt(Folder& folder, std::string_view from, std::string_view to) {
  return Acted(Call::kRenameAt, ForwardingFileSystem::RenameAt(folder, from, to));
}

int ActingFileSystem::SyncFolder(Folder& folder) {
  return Acted(Call::kSyncFolder, ForwardingFileSystem::SyncFolder(folder));
}

int ActingFileSystem::Acted(Call call, int result) {
  // The slot is emptied before the action runs, so an action that makes the same call does not
  // start itself again.
  if (call == call_ && call_action_) std::exchange(call_action_, nullptr)();
  return result;
}

}  // namespace tabulon::testing
