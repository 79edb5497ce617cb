/*
 * Counts the file operations overridden here and stops the chosen one with an error typical of its
 * kind. Each override goes through Call before it forwards, so the failing operation never reaches
 * the inner file system. One counter serves all kinds of operation, so a number picks a point in
 * the whole run.
 */
#include "faults/failing_file_system.h"

#include "common/failure.h"

namespace tabulon::testing {

void FailingFileSystem::Call(Error error) {
  // With failing_ at 3, calls 1 and 2 pass, 3 raises and 4 passes again, so work done after the
  // failure still reaches the inner files. The count starts at 1, so 0 matches no call.
  if (++calls_ != failing_) return;
  raised_ = Number(error);
  Raise(error);
}

int FailingFileSystem::Open(std::string_view path) {
  Call(Error::kFileNotFound);
  return ForwardingFileSystem::Open(path);
}
std::size_t FailingFileSystem::Read(int handle, char* buffer, std::size_t size) {
  Call(Error::kDeviceIoError);
  return ForwardingFileSystem::Read(handle, buffer, size);
}
void FailingFileSystem::Write(int handle, std::string_view bytes) {
  Call(Error::kDiskFull);
  ForwardingFileSystem::Write(handle, bytes);
}
void FailingFileSystem::SetPermissions(int handle, unsigned bits) {
  Call(Error::kPathFileAccessError);
  ForwardingFileSystem::SetPermissions(handle, bits);
}
void FailingFileSystem::Sync(int handle) {
  Call(Error::kDeviceIoError);
  ForwardingFileSystem::Sync(handle);
}
std::optional<FileId> FailingFileSystem::Identify(std::string_view path) {
  Call(Error::kPathFileAccessError);
  return ForwardingFileSystem::Identify(path);
}
EntryInfo FailingFileSystem::Inspect(std::string_view path) {
  Call(Error::kPathNotFound);
  return ForwardingFileSystem::Inspect(path);
}
NewFile FailingFileSystem::CreateUnique(std::string_view prefix) {
  Call(Error::kTooManyFiles);
  return ForwardingFileSystem::CreateUnique(prefix);
}
void FailingFileSystem::Rename(std::string_view from, std::string_view to) {
  Call(Error::kPathFileAccessError);
  ForwardingFileSystem::Rename(from, to);
}
Text FailingFileSystem::FindFirstMatch(std::string_view pattern, const SearchSkips& skips,
                                       MatchCount* count) {
  Call(Error::kBadFileName);
  return ForwardingFileSystem::FindFirstMatch(pattern, skips, count);
}

}  // namespace tabulon::testing
