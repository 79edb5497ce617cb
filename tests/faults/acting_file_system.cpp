#include "faults/acting_file_system.h"

#include <utility>

namespace tabulon::testing {

void ActingFileSystem::AfterWrite(int count, std::function<void()> action) {
  act_after_ = count;
  action_ = std::move(action);
}

void ActingFileSystem::Write(int handle, std::string_view bytes) {
  ++writes_;
  inner().Write(handle, bytes);
  if (writes_ == act_after_ && action_) std::exchange(action_, nullptr)();
}

}  // namespace tabulon::testing
