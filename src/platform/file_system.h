// The file-system seam: the operating system's own calls on files and folders, each
// answering with the system's result (0, else an errno); no naming rules, no errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// Identifies one file whatever name reaches it (device and inode on POSIX).
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

enum class FileKind { kFile, kDirectory, kLink, kFifo, kDevice, kSocket };

// What stat says of an entry.
struct FileStat {
  FileKind kind = FileKind::kFile;
  FileId id;
  unsigned mode = 0;  // the permission bits with setuid, setgid and sticky (07777)
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;  // the status change time: any write, chmod, chown or link
};

// An open file; closed when the object goes.
class File {
 public:
  virtual ~File() = default;
  // `got` is the number of bytes read, 0 at the end of the file. EINTR: a signal came
  // before any byte did; the caller decides whether to read again.
  virtual int Read(char* buffer, std::size_t size, std::size_t& got) = 0;
  // `written` may be less than the size of `bytes` (a full disk, or a signal that came
  // after some of them); EINTR: a signal came before any byte was written.
  virtual int Write(std::string_view bytes, std::size_t& written) = 0;
  // Cuts the file to `size` bytes.
  virtual int Truncate(std::int64_t size) = 0;
  // Moves where the next read begins (`whence`: SEEK_SET, SEEK_CUR or SEEK_END);
  // `position` is the new offset from the start.
  virtual int Seek(std::int64_t offset, int whence, std::int64_t& position) = 0;
  virtual int Sync() = 0;
  // Starts putting `size` bytes from `offset` on the disk and returns without waiting
  // for them; Sync still waits for every byte.
  virtual int StartWriteback(std::int64_t offset, std::int64_t size) = 0;
  virtual int Stat(FileStat& stat) = 0;
  virtual int ChangeMode(unsigned mode) = 0;
  // `uid` or `gid` of -1 leaves that one as it is.
  virtual int ChangeOwner(std::int64_t uid, std::int64_t gid) = 0;
  // The access ACL as its extended attribute holds it; ENODATA when the file has none.
  virtual int GetAccessAcl(std::string& acl) = 0;
  virtual int SetAccessAcl(std::string_view acl) = 0;
  // Reads from here on wait for data (a file is opened for reading without waiting).
  virtual int ClearNonBlocking() = 0;

  // The lock that tells a live run's hidden page from a dead run's.
  // An exclusive lock on the whole file, taken without waiting: EWOULDBLOCK while another
  // open file holds one. It goes when the file is closed or its process ends.
  virtual int TryLock() = 0;
};

// An open folder, that later calls name entries relative to; closed when it goes.
class Folder {
 public:
  virtual ~Folder() = default;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // stat (links followed) and lstat (a final link reported) of `path`.
  virtual int Stat(std::string_view path, FileStat& stat) = 0;
  virtual int LinkStat(std::string_view path, FileStat& stat) = 0;
  // The entries of the folder `path` ("" for the current one) in directory order,
  // "." and ".." left out.
  virtual int ListFolder(std::string_view path, std::vector<std::string>& names) = 0;
  // Opens the folder `path` ("" for the current one).
  virtual int OpenFolder(std::string_view path, std::unique_ptr<Folder>& folder) = 0;
  // Opens `path` for reading without waiting (a FIFO with no writer does not hang).
  virtual int OpenForReading(std::string_view path, std::unique_ptr<File>& file) = 0;

  // Relative to an open folder: the entry `name`, seen without following a link.
  virtual int StatAt(Folder& folder, std::string_view name, FileStat& stat) = 0;
  // Opens the entry `name` for reading without waiting, never through a link.
  virtual int OpenForReadingAt(Folder& folder, std::string_view name,
                               std::unique_ptr<File>& file) = 0;
  // 0 when this process may write to the entry `name`.
  virtual int WriteAccessAt(Folder& folder, std::string_view name) = 0;
  // Makes the new file `name` with `mode`, for reading and writing; never through a
  // link and never over an existing entry (EEXIST).
  virtual int CreateExclusiveAt(Folder& folder, std::string_view name, unsigned mode,
                                std::unique_ptr<File>& file) = 0;
  virtual int RenameAt(Folder& folder, std::string_view from, std::string_view to) = 0;
  virtual int UnlinkAt(Folder& folder, std::string_view name) = 0;
  // Puts the folder's entries on the disk.
  virtual int SyncFolder(Folder& folder) = 0;

  // The process's file mode creation mask, and the user it runs as.
  virtual unsigned Umask() = 0;
  virtual std::uint32_t UserId() = 0;
  // The absolute path of the process's current folder (getcwd).
  virtual int CurrentFolder(std::string& path) = 0;

  // The page's folder and the accounts a page belongs to.
  // The entries of an open folder in directory order, "." and ".." left out.
  virtual int ListFolderAt(Folder& folder, std::vector<std::string>& names) = 0;
  // The open folder's default ACL as its extended attribute holds it; ENODATA when it
  // has none.
  virtual int GetDefaultAclAt(Folder& folder, std::string& acl) = 0;
  // The group the process runs as, and every other group it is in.
  virtual std::uint32_t GroupId() = 0;
  virtual int Groups(std::vector<std::uint32_t>& groups) = 0;
  // The name of the account `uid` or of the group `gid`; ENOENT when it has none.
  virtual int UserName(std::uint32_t uid, std::string& name) = 0;
  virtual int GroupName(std::uint32_t gid, std::string& name) = 0;
};

}  // namespace tabulon
