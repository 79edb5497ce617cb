// The file system of the running program: each call one system call (or a few) on
// real descriptors, answering with errno.
#pragma once

#include "platform/file_system.h"

namespace tabulon {

class PosixFileSystem : public FileSystem {
 public:
  int Stat(std::string_view path, FileStat& stat) override;
  int LinkStat(std::string_view path, FileStat& stat) override;
  int ListFolder(std::string_view path, std::vector<std::string>& names) override;
  int OpenFolder(std::string_view path, std::unique_ptr<Folder>& folder) override;
  int OpenForReading(std::string_view path, std::unique_ptr<File>& file) override;
  int StatAt(Folder& folder, std::string_view name, FileStat& stat) override;
  int OpenForReadingAt(Folder& folder, std::string_view name, std::unique_ptr<File>& file) override;
  int WriteAccessAt(Folder& folder, std::string_view name) override;
  int CreateExclusiveAt(Folder& folder, std::string_view name, unsigned mode,
                        std::unique_ptr<File>& file) override;
  int RenameAt(Folder& folder, std::string_view from, std::string_view to) override;
  int UnlinkAt(Folder& folder, std::string_view name) override;
  int SyncFolder(Folder& folder) override;
  unsigned Umask() override;
  std::uint32_t UserId() override;
  int CurrentFolder(std::string& path) override;

  int ListFolderAt(Folder& folder, std::vector<std::string>& names) override;
  int GetDefaultAclAt(Folder& folder, std::string& acl) override;
  std::uint32_t GroupId() override;
  int Groups(std::vector<std::uint32_t>& groups) override;
  int UserName(std::uint32_t uid, std::string& name) override;
  int GroupName(std::uint32_t gid, std::string& name) override;
};

}  // namespace tabulon
