/*
 * Carries out the file-system calls on Linux, turning a failed system call into the errno it left
 * and a successful one into 0. Opening calls hand out an object that owns one descriptor and
 * closes it when destroyed; calls relative to a folder take the descriptor back out of that
 * object, so they keep reaching the same folder even if its path is renamed meanwhile. Opens and
 * flushes are repeated after EINTR, while reads and writes pass it on to the caller. Out
 * parameters that hold a file or folder are set only on success.
 */
#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tabulon {
namespace {

constexpr const char* kAccessAclAttribute = "system.posix_acl_access";
constexpr const char* kDefaultAclAttribute = "system.posix_acl_default";

// The system calls need a terminating zero, which a string_view does not promise, hence the copy.
// An empty path becomes ".", because the system itself answers ENOENT for an empty one.
std::string Terminated(std::string_view path) {
  return path.empty() ? std::string(".") : std::string(path);
}

// Reads errno, so the system call has to be the argument itself, with nothing run between the two
// that could overwrite it.
int Result(int returned) { return returned == 0 ? 0 : errno; }

// fsync of `fd`, again each time a signal cuts it short: a flush is never given up half way.
int SyncRetried(int fd) {
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  return Result(result);
}

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kFile;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISLNK(mode)) return FileKind::kLink;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  if (S_ISSOCK(mode)) return FileKind::kSocket;
  // Character and block devices both end here, as does any type the tests above do not know.
  return FileKind::kDevice;
}

FileStat StatOf(const struct stat& info) {
  FileStat stat;
  stat.kind = KindOf(info.st_mode);
  stat.id =
      FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  // The type bits are dropped, since `kind` already carries them: a regular file's 0100644 becomes
  // 0644.
  stat.mode = static_cast<unsigned>(info.st_mode) & 07777;
  stat.uid = info.st_uid;
  stat.gid = info.st_gid;
  stat.size = info.st_size;
  // Seconds are widened to 64 bits before the multiplication; 2 s and 5 ns give 2000000005.
  stat.modified_ns =
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  stat.changed_ns =
      static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec;
  return stat;
}

// The extended attribute `attribute` of the open file `fd`. A folder opened as a path
// only takes no fgetxattr (EBADF); it is read through its name in /proc then.
int GetAttribute(int fd, const char* attribute, std::string& value) {
  const std::string by_name = "/proc/self/fd/" + std::to_string(fd);
  const auto get = [&](char* buffer, std::size_t size) {
    const ssize_t got = ::fgetxattr(fd, attribute, buffer, size);
    if (got >= 0 || errno != EBADF) return got;
    return ::getxattr(by_name.c_str(), attribute, buffer, size);
  };
  // The first call has no buffer and only asks for the length. The attribute can change before the
  // second call: if it grew, that call fails with ERANGE, which is returned; if it shrank, the
  // last resize cuts the string to what was read. A missing attribute comes back as ENODATA from
  // here.
  const ssize_t size = get(nullptr, 0);
  if (size < 0) return errno;
  value.resize(static_cast<std::size_t>(size));
  const ssize_t got = get(value.data(), value.size());
  if (got < 0) return errno;
  value.resize(static_cast<std::size_t>(got));
  return 0;
}

// The names `listing` yields, "." and ".." left out; closes it.
int ReadEntries(DIR* listing, std::vector<std::string>& names) {
  int error = 0;
  for (;;) {
    // readdir returns null both at the end and on an error, and leaves errno alone at the end, so
    // errno must be zero before each call to tell them apart. The value is saved before closedir
    // can change it. After an error, `names` keeps the entries read so far.
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(listing);
  return error;
}

// Sole owner of its descriptor. Copying is deleted because a second object would close the same
// number again, by which time it might belong to another file.
class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;
  ~PosixFile() override { ::close(fd_); }

  int Read(char* buffer, std::size_t size, std::size_t& got) override {
    const ssize_t read = ::read(fd_, buffer, size);
    // A failed read returns -1, which must not reach the unsigned count; `got` is 0 then, and the
    // result tells a failure from the end of the file.
    got = read > 0 ? static_cast<std::size_t>(read) : 0;
    return read < 0 ? errno : 0;
  }
  int Write(std::string_view bytes, std::size_t& written) override {
    const ssize_t put = ::write(fd_, bytes.data(), bytes.size());
    written = put > 0 ? static_cast<std::size_t>(put) : 0;
    return put < 0 ? errno : 0;
  }
  int Truncate(std::int64_t size) override {
    return Result(::ftruncate(fd_, static_cast<off_t>(size)));
  }
  int Seek(std::int64_t offset, int whence, std::int64_t& position) override {
    const off_t at = ::lseek(fd_, static_cast<off_t>(offset), whence);
    if (at < 0) return errno;
    position = at;
    return 0;
  }
  int Sync() override { return SyncRetried(fd_); }
  // Covers file data only, not the metadata that fsync also writes. A `size` of 0 means everything
  // from `offset` to the end of the file.
  int StartWriteback(std::int64_t offset, std::int64_t size) override {
    return Result(::sync_file_range(fd_, static_cast<off_t>(offset), static_cast<off_t>(size),
                                    SYNC_FILE_RANGE_WRITE));
  }
  int Stat(FileStat& stat) override {
    struct stat info;
    if (::fstat(fd_, &info) != 0) return errno;
    stat = StatOf(info);
    return 0;
  }
  int ChangeMode(unsigned mode) override {
    return Result(::fchmod(fd_, static_cast<mode_t>(mode & 07777)));
  }
  // The cast turns -1 into the all-ones id that fchown takes as "leave unchanged". A change of
  // owner can clear the setuid and setgid bits, so a mode that includes them has to be set after
  // this call.
  int ChangeOwner(std::int64_t uid, std::int64_t gid) override {
    return Result(::fchown(fd_, static_cast<uid_t>(uid), static_cast<gid_t>(gid)));
  }
  int GetAccessAcl(std::string& acl) override {
    return GetAttribute(fd_, kAccessAclAttribute, acl);
  }
  // Flags of 0 create the attribute or replace the one there. Setting an access ACL also changes
  // the file's permission bits to match it.
  int SetAccessAcl(std::string_view acl) override {
    return Result(::fsetxattr(fd_, kAccessAclAttribute, acl.data(), acl.size(), 0));
  }
  int ClearNonBlocking() override {
    // The current flags are read first because F_SETFL replaces the whole set; writing back all
    // but O_NONBLOCK keeps the others.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0) return errno;
    return Result(::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK));
  }
  // An flock lock belongs to the open file, not to the process, so a second open of the same file
  // conflicts even within one process.
  int TryLock() override { return Result(::flock(fd_, LOCK_EX | LOCK_NB)); }

 private:
  int fd_;
};

class PosixFolder : public Folder {
 public:
  explicit PosixFolder(int fd) : fd_(fd) {}
  PosixFolder(const PosixFolder&) = delete;
  PosixFolder& operator=(const PosixFolder&) = delete;
  ~PosixFolder() override { ::close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A folder that another file system opened holds no descriptor of this one: -1, which
// the call it is handed to answers with EBADF.
int FdOf(Folder& folder) {
  // -1 differs from AT_FDCWD, so a relative name is not looked up in the process's current folder
  // by mistake.
  const auto* const posix = dynamic_cast<const PosixFolder*>(&folder);
  return posix != nullptr ? posix->fd() : -1;
}

// `mode` matters only with O_CREAT. O_CLOEXEC keeps the descriptor, and any lock on it, from
// passing to a program the process starts; O_NOCTTY keeps an opened terminal from becoming the
// controlling one.
int OpenRetried(int at, const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::openat(at, path.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

int PosixFileSystem::Stat(std::string_view path, FileStat& stat) {
  struct stat info;
  if (::stat(Terminated(path).c_str(), &info) != 0) return errno;
  stat = StatOf(info);
  return 0;
}

int PosixFileSystem::LinkStat(std::string_view path, FileStat& stat) {
  struct stat info;
  if (::lstat(Terminated(path).c_str(), &info) != 0) return errno;
  stat = StatOf(info);
  return 0;
}

int PosixFileSystem::ListFolder(std::string_view path, std::vector<std::string>& names) {
  names.clear();
  DIR* const listing = ::opendir(Terminated(path).c_str());
  if (listing == nullptr) return errno;
  return ReadEntries(listing, names);
}

int PosixFileSystem::OpenFolder(std::string_view path, std::unique_ptr<Folder>& folder) {
  int fd = OpenRetried(AT_FDCWD, Terminated(path), O_RDONLY | O_DIRECTORY);
  // A folder that may be searched but not listed is opened as a path only; its fsync
  // then answers EBADF.
  if (fd < 0 && errno == EACCES) fd = OpenRetried(AT_FDCWD, Terminated(path), O_PATH | O_DIRECTORY);
  // After a fallback, errno is that of the second open.
  if (fd < 0) return errno;
  folder = std::make_unique<PosixFolder>(fd);
  return 0;
}

// The path is not passed through Terminated, so an empty one fails with ENOENT instead of opening
// the current folder.
int PosixFileSystem::OpenForReading(std::string_view path, std::unique_ptr<File>& file) {
  // Shared, no locks; O_NONBLOCK only so that a FIFO cannot hang the open.
  const int fd = OpenRetried(AT_FDCWD, std::string(path), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return errno;
  file = std::make_unique<PosixFile>(fd);
  return 0;
}

int PosixFileSystem::StatAt(Folder& folder, std::string_view name, FileStat& stat) {
  struct stat info;
  if (::fstatat(FdOf(folder), std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return errno;
  stat = StatOf(info);
  return 0;
}

int PosixFileSystem::OpenForReadingAt(Folder& folder, std::string_view name,
                                      std::unique_ptr<File>& file) {
  // With O_NOFOLLOW a link as the entry itself fails with ELOOP.
  const int fd = OpenRetried(FdOf(folder), std::string(name), O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return errno;
  file = std::make_unique<PosixFile>(fd);
  return 0;
}

int PosixFileSystem::WriteAccessAt(Folder& folder, std::string_view name) {
  // AT_EACCESS checks with the effective ids, the same ones UserId and GroupId report; the default
  // would be the real ids. A link is followed here, unlike in StatAt.
  return Result(::faccessat(FdOf(folder), std::string(name).c_str(), W_OK, AT_EACCESS));
}

int PosixFileSystem::CreateExclusiveAt(Folder& folder, std::string_view name, unsigned mode,
                                       std::unique_ptr<File>& file) {
  // O_EXCL makes the check for an existing entry and the creation one step. The umask still takes
  // bits from `mode`, so 0666 under 022 gives 0644, unless the folder has a default ACL, which
  // then applies instead.
  const int fd = OpenRetried(FdOf(folder), std::string(name),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, static_cast<mode_t>(mode));
  if (fd < 0) return errno;
  file = std::make_unique<PosixFile>(fd);
  return 0;
}

int PosixFileSystem::RenameAt(Folder& folder, std::string_view from, std::string_view to) {
  const int fd = FdOf(folder);
  // Both names are resolved in the one folder. An existing file called `to` is replaced in a
  // single step, so other processes see either the old file or the new one.
  return Result(::renameat(fd, std::string(from).c_str(), fd, std::string(to).c_str()));
}

int PosixFileSystem::UnlinkAt(Folder& folder, std::string_view name) {
  // With flags of 0 a folder is refused; removing one would take AT_REMOVEDIR.
  return Result(::unlinkat(FdOf(folder), std::string(name).c_str(), 0));
}

int PosixFileSystem::SyncFolder(Folder& folder) { return SyncRetried(FdOf(folder)); }

unsigned PosixFileSystem::Umask() {
  const mode_t mask = ::umask(0);  // the only way to read it is to set it
  ::umask(mask);
  return static_cast<unsigned>(mask) & 0777;
}

std::uint32_t PosixFileSystem::UserId() { return ::geteuid(); }

int PosixFileSystem::CurrentFolder(std::string& path) {
  // Given a null buffer, getcwd allocates one of the length needed with malloc, so it has to be
  // released with free, not delete.
  std::unique_ptr<char, decltype(&std::free)> name(::getcwd(nullptr, 0), &std::free);
  if (!name) return errno;
  path = name.get();
  return 0;
}

int PosixFileSystem::ListFolderAt(Folder& folder, std::vector<std::string>& names) {
  names.clear();
  // A listing of its own, so that the folder's descriptor keeps its place.
  const int fd = OpenRetried(FdOf(folder), ".", O_RDONLY | O_DIRECTORY);
  if (fd < 0) return errno;
  // On success the listing owns `fd`, and the closedir in ReadEntries closes it. On failure it is
  // still ours to close, with errno saved first because close may overwrite it.
  DIR* const listing = ::fdopendir(fd);
  if (listing == nullptr) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  return ReadEntries(listing, names);
}

int PosixFileSystem::GetDefaultAclAt(Folder& folder, std::string& acl) {
  return GetAttribute(FdOf(folder), kDefaultAclAttribute, acl);
}

std::uint32_t PosixFileSystem::GroupId() { return ::getegid(); }

int PosixFileSystem::Groups(std::vector<std::uint32_t>& groups) {
  // A size of 0 only asks for the count. If the list has grown by the second call, that call fails
  // with EINVAL; if it has shrunk, only the first `got` ids are copied.
  const int count = ::getgroups(0, nullptr);
  if (count < 0) return errno;
  std::vector<gid_t> ids(static_cast<std::size_t>(count));
  const int got = ::getgroups(count, ids.data());
  if (got < 0) return errno;
  groups.assign(ids.begin(), ids.begin() + got);
  return 0;
}

namespace {

// The name in an entry of the account or group database that `lookup` (a getpwuid_r or
// getgrgid_r) finds, growing its buffer as it asks.
template <class Entry, class Lookup>
int NameOf(const Lookup& lookup, char* Entry::*field, std::string& name) {
  // The buffer holds the strings that `entry` points to, so the name is copied out before it goes.
  // It doubles on ERANGE from 1024 bytes up to 1 MiB, ten times at most; an ERANGE at that size is
  // returned to the caller.
  std::vector<char> buffer(1024);
  for (;;) {
    Entry entry;
    Entry* found = nullptr;
    const int error = lookup(&entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0) return error;
    // The lookup reports an unknown id as success with a null result, which becomes ENOENT here.
    if (found == nullptr) return ENOENT;
    name = found->*field;
    return 0;
  }
}

}  // namespace

int PosixFileSystem::UserName(std::uint32_t uid, std::string& name) {
  return NameOf<passwd>(
      [uid](passwd* entry, char* buffer, std::size_t size, passwd** found) {
        return ::getpwuid_r(uid, entry, buffer, size, found);
      },
      &passwd::pw_name, name);
}

int PosixFileSystem::GroupName(std::uint32_t gid, std::string& name) {
  return NameOf<group>(
      [gid](group* entry, char* buffer, std::size_t size, group** found) {
        return ::getgrgid_r(gid, entry, buffer, size, found);
      },
      &group::gr_name, name);
}

}  // namespace tabulon
