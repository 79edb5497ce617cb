/*
 * Counts writes on their way to the file and runs a stored action after the chosen one.
 */
#include "faults/acting_file_system.h"

#include <utility>

namespace tabulon::testing {

void ActingFileSystem::AfterWrite(int count, std::function<void()> action) {
  act_after_ = count;
  action_ = std::move(action);
}

int ActingFileSystem::FileWrite(File& file, std::string_view bytes, std::size_t& written) {
  ++writes_;
  const int error = file.Write(bytes, written);
  // Emptied before the call, so writes made by the action cannot start it again.
  if (writes_ == act_after_ && action_) std::exchange(action_, nullptr)();
  return error;
}

}  // namespace tabulon::testing
