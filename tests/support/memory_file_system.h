// A file system held in memory that answers the thin calls as Linux does (errno and
// all): for tests and the fuzzer, which must not touch the disk, and which so run the
// program's own name rules, search and error numbers over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"

namespace tabulon {

class MemoryFileSystem : public FileSystem {
 public:
  static constexpr int kMaxHandles = 15;

  MemoryFileSystem();
  ~MemoryFileSystem() override;

  // Builds the tree: directories must exist before what lies in them. AddFile on
  // an existing file's exact name replaces its bytes.
  void AddDirectory(std::string_view path);
  void AddFile(std::string_view path, std::string_view bytes);
  void SetReadOnly(std::string_view path, bool read_only = true);
  // Gives the entry named exactly `path` an owner and group, or its full mode (07777).
  void SetOwner(std::string_view path, std::uint32_t uid, std::uint32_t gid);
  void SetMode(std::string_view path, unsigned mode);
  // Sets the modification time, as touch does; the change time moves on.
  void SetModified(std::string_view path, std::int64_t modified_ns);
  void SetAcl(std::string_view path, std::string_view acl);
  // Total bytes all files may hold; a write past it is short ("disk full").
  void SetCapacity(std::size_t bytes) { capacity_ = bytes; }
  // The umask that new files are made under (022 at the start).
  void SetUmask(unsigned mask) { umask_ = mask & 0777; }
  // The user the process runs as (1000 at the start); new entries are its own.
  void SetUser(std::uint32_t uid) { user_ = uid; }
  // The groups the user belongs to beside its own (a group of the user's number).
  void SetGroups(std::vector<std::uint32_t> groups) { groups_ = std::move(groups); }
  // A folder's default ACL: held and answered, not applied to the files made in it.
  void SetDefaultAcl(std::string_view path, std::string_view acl);
  // The names the account and group databases give to numbers (none at the start).
  void NameUser(std::uint32_t uid, std::string name) { user_names_[uid] = std::move(name); }
  void NameGroup(std::uint32_t gid, std::string name) { group_names_[gid] = std::move(name); }

  // The bytes of the file `path` names exactly, if it exists.
  std::optional<std::string> Contents(std::string_view path) const;
  // The permission bits of the entry `path` names exactly, if it exists.
  std::optional<unsigned> Permissions(std::string_view path) const;
  // What stat says of the entry `path` names exactly, if it exists.
  std::optional<FileStat> StatOf(std::string_view path) const;
  std::optional<std::string> AclOf(std::string_view path) const;
  // Names of every entry, in directory order.
  std::vector<std::string> Names() const;
  int OpenHandles() const;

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
  int SyncFolder(Folder&) override { return 0; }
  unsigned Umask() override { return umask_; }
  std::uint32_t UserId() override { return user_; }
  // Relative paths are taken from the tree's root, which this names ("/memory" at
  // the start).
  void SetCurrentFolder(std::string path) { current_folder_ = std::move(path); }
  int CurrentFolder(std::string& path) override {
    path = current_folder_;
    return 0;
  }

  int ListFolderAt(Folder& folder, std::vector<std::string>& names) override;
  int GetDefaultAclAt(Folder& folder, std::string& acl) override;
  std::uint32_t GroupId() override { return user_; }
  int Groups(std::vector<std::uint32_t>& groups) override {
    groups = groups_;
    return 0;
  }
  int UserName(std::uint32_t uid, std::string& name) override;
  int GroupName(std::uint32_t gid, std::string& name) override;

  struct Node;  // what a file or folder holds, shared with its open files
  class MemoryFile;

 private:
  struct Entry {
    std::string path;  // normalised: components joined by "/"
    std::shared_ptr<Node> node;
  };

  static std::string Normalise(std::string_view path);
  // 0 when the entry `normalised` exists (its node in `found`), else the errno of a
  // lookup: ENOENT, ENOTDIR or ENAMETOOLONG.
  int Look(const std::string& normalised, std::shared_ptr<Node>& found) const;
  Entry* Find(const std::string& normalised);
  const Entry* Find(const std::string& normalised) const;
  int Open(const std::string& normalised, std::unique_ptr<File>& file);
  static std::string Join(Folder& folder, std::string_view name);
  std::shared_ptr<Node> NewNode(bool directory, unsigned mode);
  std::size_t UsedBytes() const;

  std::vector<Entry> entries_;
  std::shared_ptr<Node> root_;
  int open_files_ = 0;
  std::uint64_t next_inode_ = 1;
  std::size_t capacity_ = static_cast<std::size_t>(-1);
  unsigned umask_ = 022;
  std::uint32_t user_ = 1000;
  std::string current_folder_ = "/memory";
  std::vector<std::uint32_t> groups_;
  std::map<std::uint32_t, std::string> user_names_;
  std::map<std::uint32_t, std::string> group_names_;
};

}  // namespace tabulon
