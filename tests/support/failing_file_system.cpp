/*
 * Each override asks Fails first, which numbers the call, and then either answers EIO or hands the
 * call to ForwardingFileSystem. The overrides share one counter, so calls on paths, on folders and
 * on open files are numbered in a single sequence, in the order they are made. The chosen call
 * does not reach the inner file system, so nothing there has changed when EIO comes back. Calls
 * not overridden here, such as Umask, Seek or Truncate, go through uncounted and cannot be the one
 * that fails.
 */
#include "support/failing_file_system.h"

#include <cerrno>

namespace tabulon::testing {

// The count goes up before the comparison. With `failing_` at 3, calls 1 and 2 go through, call 3
// answers true, and call 4 goes through again: the failure comes once, so the cleanup after it
// meets a working file system.
bool FailingFileSystem::Fails() {
  if (++calls_ != failing_) return false;
  failed_ = true;
  return true;
}

int FailingFileSystem::Stat(std::string_view path, tabulon::FileStat& stat) {
  return Fails() ? EIO : ForwardingFileSystem::Stat(path, stat);
}
int FailingFileSystem::LinkStat(std::string_view path, tabulon::FileStat& stat) {
  return Fails() ? EIO : ForwardingFileSystem::LinkStat(path, stat);
}
int FailingFileSystem::ListFolder(std::string_view path, std::vector<std::string>& names) {
  return Fails() ? EIO : ForwardingFileSystem::ListFolder(path, names);
}
int FailingFileSystem::OpenFolder(std::string_view path, std::unique_ptr<Folder>& folder) {
  return Fails() ? EIO : ForwardingFileSystem::OpenFolder(path, folder);
}
// On the failing call `file` stays as the caller passed it and no wrapper is made, so no
// FileClosed follows.
int FailingFileSystem::OpenForReading(std::string_view path, std::unique_ptr<File>& file) {
  return Fails() ? EIO : ForwardingFileSystem::OpenForReading(path, file);
}
int FailingFileSystem::StatAt(Folder& folder, std::string_view name, tabulon::FileStat& stat) {
  return Fails() ? EIO : ForwardingFileSystem::StatAt(folder, name, stat);
}
int FailingFileSystem::OpenForReadingAt(Folder& folder, std::string_view name,
                                        std::unique_ptr<File>& file) {
  return Fails() ? EIO : ForwardingFileSystem::OpenForReadingAt(folder, name, file);
}
int FailingFileSystem::WriteAccessAt(Folder& folder, std::string_view name) {
  return Fails() ? EIO : ForwardingFileSystem::WriteAccessAt(folder, name);
}
int FailingFileSystem::CreateExclusiveAt(Folder& folder, std::string_view name, unsigned mode,
                                         std::unique_ptr<File>& file) {
  return Fails() ? EIO : ForwardingFileSystem::CreateExclusiveAt(folder, name, mode, file);
}
int FailingFileSystem::RenameAt(Folder& folder, std::string_view from, std::string_view to) {
  return Fails() ? EIO : ForwardingFileSystem::RenameAt(folder, from, to);
}
int FailingFileSystem::UnlinkAt(Folder& folder, std::string_view name) {
  return Fails() ? EIO : ForwardingFileSystem::UnlinkAt(folder, name);
}
int FailingFileSystem::SyncFolder(Folder& folder) {
  return Fails() ? EIO : ForwardingFileSystem::SyncFolder(folder);
}
// The failing call does not clear `names`; what the caller had in it stays.
int FailingFileSystem::ListFolderAt(Folder& folder, std::vector<std::string>& names) {
  return Fails() ? EIO : ForwardingFileSystem::ListFolderAt(folder, names);
}
int FailingFileSystem::GetDefaultAclAt(Folder& folder, std::string& acl) {
  return Fails() ? EIO : ForwardingFileSystem::GetDefaultAclAt(folder, acl);
}
int FailingFileSystem::FileRead(File& file, char* buffer, std::size_t size, std::size_t& got) {
  // Cleared before the check, because the failing call skips the base and would otherwise leave an
  // old count in `got`.
  got = 0;
  return Fails() ? EIO : ForwardingFileSystem::FileRead(file, buffer, size, got);
}
int FailingFileSystem::FileWrite(File& file, std::string_view bytes, std::size_t& written) {
  // The same holds for a write: with EIO the count says that no byte was taken.
  written = 0;
  return Fails() ? EIO : ForwardingFileSystem::FileWrite(file, bytes, written);
}
int FailingFileSystem::FileSync(File& file) {
  return Fails() ? EIO : ForwardingFileSystem::FileSync(file);
}
int FailingFileSystem::FileStartWriteback(File& file, std::int64_t offset, std::int64_t size) {
  return Fails() ? EIO : ForwardingFileSystem::FileStartWriteback(file, offset, size);
}
// Within this class the plain name FileStat means this method, so the parameter's type is written
// with its namespace.
int FailingFileSystem::FileStat(File& file, tabulon::FileStat& stat) {
  return Fails() ? EIO : ForwardingFileSystem::FileStat(file, stat);
}
int FailingFileSystem::FileChangeMode(File& file, unsigned mode) {
  return Fails() ? EIO : ForwardingFileSystem::FileChangeMode(file, mode);
}
int FailingFileSystem::FileChangeOwner(File& file, std::int64_t uid, std::int64_t gid) {
  return Fails() ? EIO : ForwardingFileSystem::FileChangeOwner(file, uid, gid);
}
int FailingFileSystem::FileGetAccessAcl(File& file, std::string& acl) {
  return Fails() ? EIO : ForwardingFileSystem::FileGetAccessAcl(file, acl);
}
int FailingFileSystem::FileTryLock(File& file) {
  return Fails() ? EIO : ForwardingFileSystem::FileTryLock(file);
}

}  // namespace tabulon::testing
