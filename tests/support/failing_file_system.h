// A file system that passes every call on to another, the calls on its open files
// included, and makes one chosen call fail with EIO, so that a run can be stopped at
// any point.
#pragma once

#include "support/forwarding_file_system.h"

namespace tabulon::testing {

class FailingFileSystem : public ForwardingFileSystem {
 public:
  // Call number `failing` (counted from 1) fails; 0: none does.
  FailingFileSystem(FileSystem& inner, int failing)
      : ForwardingFileSystem(inner), failing_(failing) {}
  // The calls made so far.
  int calls() const { return calls_; }
  // True once the chosen call has failed.
  bool failed() const { return failed_; }

  int Stat(std::string_view path, tabulon::FileStat& stat) override;
  int LinkStat(std::string_view path, tabulon::FileStat& stat) override;
  int ListFolder(std::string_view path, std::vector<std::string>& names) override;
  int OpenFolder(std::string_view path, std::unique_ptr<Folder>& folder) override;
  int OpenForReading(std::string_view path, std::unique_ptr<File>& file) override;
  int StatAt(Folder& folder, std::string_view name, tabulon::FileStat& stat) override;
  int OpenForReadingAt(Folder& folder, std::string_view name, std::unique_ptr<File>& file) override;
  int WriteAccessAt(Folder& folder, std::string_view name) override;
  int CreateExclusiveAt(Folder& folder, std::string_view name, unsigned mode,
                        std::unique_ptr<File>& file) override;
  int RenameAt(Folder& folder, std::string_view from, std::string_view to) override;
  int UnlinkAt(Folder& folder, std::string_view name) override;
  int SyncFolder(Folder& folder) override;
  int ListFolderAt(Folder& folder, std::vector<std::string>& names) override;
  int GetDefaultAclAt(Folder& folder, std::string& acl) override;

  int FileRead(File& file, char* buffer, std::size_t size, std::size_t& got) override;
  int FileWrite(File& file, std::string_view bytes, std::size_t& written) override;
  int FileSync(File& file) override;
  int FileStartWriteback(File& file, std::int64_t offset, std::int64_t size) override;
  int FileStat(File& file, tabulon::FileStat& stat) override;
  int FileChangeMode(File& file, unsigned mode) override;
  int FileChangeOwner(File& file, std::int64_t uid, std::int64_t gid) override;
  int FileGetAccessAcl(File& file, std::string& acl) override;
  int FileTryLock(File& file) override;

 private:
  bool Fails();  // counts a call; true when it is the failing one

  int failing_;
  int calls_ = 0;
  bool failed_ = false;
};

}  // namespace tabulon::testing
