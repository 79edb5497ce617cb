#include "faults/failing_file_system.h"

#include "common/failure.h"

namespace tabulon::testing {

void FailingFileSystem::Call(int error) {
  if (++calls_ != failing_) return;
  raised_ = error;
  Raise(error);
}

int FailingFileSystem::Open(std::string_view path, OpenMode mode) {
  Call(53);
  return ForwardingFileSystem::Open(path, mode);
}
std::size_t FailingFileSystem::Read(int handle, char* buffer, std::size_t size) {
  Call(57);
  return ForwardingFileSystem::Read(handle, buffer, size);
}
void FailingFileSystem::Write(int handle, std::string_view bytes) {
  Call(61);
  ForwardingFileSystem::Write(handle, bytes);
}
void FailingFileSystem::Seek(int handle, std::int64_t offset) {
  Call(75);
  ForwardingFileSystem::Seek(handle, offset);
}
std::int64_t FailingFileSystem::Size(int handle) {
  Call(75);
  return ForwardingFileSystem::Size(handle);
}
void FailingFileSystem::SetPermissions(int handle, unsigned bits) {
  Call(75);
  ForwardingFileSystem::SetPermissions(handle, bits);
}
void FailingFileSystem::Sync(int handle) {
  Call(57);
  ForwardingFileSystem::Sync(handle);
}
std::optional<FileId> FailingFileSystem::Identify(std::string_view path) {
  Call(75);
  return ForwardingFileSystem::Identify(path);
}
EntryInfo FailingFileSystem::Inspect(std::string_view path) {
  Call(76);
  return ForwardingFileSystem::Inspect(path);
}
NewFile FailingFileSystem::CreateUnique(std::string_view prefix) {
  Call(67);
  return ForwardingFileSystem::CreateUnique(prefix);
}
void FailingFileSystem::Rename(std::string_view from, std::string_view to) {
  Call(75);
  ForwardingFileSystem::Rename(from, to);
}
Text FailingFileSystem::FindFirstMatch(std::string_view pattern, const SearchSkips& skips, MatchCount* count) {
  Call(64);
  return ForwardingFileSystem::FindFirstMatch(pattern, skips, count);
}

}  // namespace tabulon::testing
