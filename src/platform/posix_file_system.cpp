#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <random>

#include "common/failure.h"
#include "platform/posix_keyboard.h"
#include "platform/wildcard.h"

namespace tabulon {
namespace {

// What was being done when the system refused, for the few errors that depend on it.
enum class Access { kOpenForReading, kOpenForWriting, kRead, kWrite, kDelete, kSearch };

bool DirectoryExists(const std::string& directory) {
  struct stat info;
  return ::stat(directory.empty() ? "." : directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The one place where an errno becomes an error.
Error ErrorOf(int error, Access access, const std::string& path) {
  if (error == ENOENT)
    return DirectoryExists(std::string(SplitPath(path).directory)) ? Error::kFileNotFound
                                                                   : Error::kPathNotFound;
  if (error == ENOTDIR) return Error::kPathNotFound;
  if (error == ENAMETOOLONG) return Error::kBadFileName;
  if (error == EMFILE || error == ENFILE) return Error::kTooManyFiles;
  if (error == ENOMEM) return Error::kOutOfMemory;
  if (error == EACCES || error == EPERM || error == EISDIR) return Error::kPathFileAccessError;
  if (error == EROFS || error == EBUSY || error == ETXTBSY || error == EAGAIN ||
      error == EWOULDBLOCK)
    return Error::kPermissionDenied;
  if (error == EIO) return Error::kDeviceIoError;
  if (error == ENOSPC || error == EDQUOT || error == EFBIG)
    return access == Access::kWrite ? Error::kDiskFull : Error::kTooManyFiles;
  switch (access) {
    case Access::kOpenForReading:
    case Access::kDelete:
    case Access::kSearch:
      return Error::kFileNotFound;
    case Access::kOpenForWriting:
    case Access::kRead:
    case Access::kWrite:
      break;
  }
  return Error::kPathFileAccessError;
}

[[noreturn]] void RaiseErrno(Access access, const std::string& path = {}) {
  Raise(ErrorOf(errno, access, path));
}

// A break signal that has come ends the run from inside a read or write too: one that
// blocks (a stalled FIFO) or one that never finishes a line (a device of NUL bytes).
void StopOnBreak() {
  if (const int signal = PendingSignal()) throw BreakRequest(signal);
}

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// The first entry of `directory` in its own order equal to `part` with ASCII letters folded.
std::string FoldedEntry(const std::string& directory, std::string_view part) {
  const Directory listing(::opendir(directory.empty() ? "." : directory.c_str()));
  if (!listing) return {};
  while (const dirent* entry = ::readdir(listing.get()))
    if (SameNameFolded(entry->d_name, part)) return entry->d_name;
  return {};
}

bool BadName(std::string_view path) {
  return HasWildcard(path) || path.find('\0') != std::string_view::npos;
}

FileId IdOf(const struct stat& info) {
  return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

EntryType TypeOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryType::kFile;
  if (S_ISDIR(mode)) return EntryType::kDirectory;
  if (S_ISLNK(mode)) return EntryType::kLink;
  return EntryType::kOther;
}

bool Skipped(std::string_view name, const FileId& id, const SearchSkips& skips) {
  for (const FileId& skip : skips.files)
    if (skip == id) return true;
  return !skips.hidden_prefix.empty() && BeginsWithFolded(name, skips.hidden_prefix);
}

// Six letters and digits, different in every process and for every call.
std::string UniqueSuffix() {
  static std::mt19937_64 generator(std::random_device{}() ^
                                   (static_cast<std::uint64_t>(::getpid()) << 32));
  constexpr std::string_view kAlphabet = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string suffix(6, '0');
  for (char& c : suffix) c = kAlphabet[generator() % kAlphabet.size()];
  return suffix;
}

}  // namespace

std::string ResolvePath(std::string_view path) {
  std::string resolved;
  bool resolving = true;  // once a component matches nothing, the rest stays as written
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    std::string taken(part);
    if (resolving && !part.empty() && part != "." && part != "..") {
      struct stat info;
      if (::lstat((resolved + taken).c_str(), &info) != 0) {
        std::string folded = errno == ENOENT ? FoldedEntry(resolved, part) : std::string();
        if (folded.empty()) {
          resolving = false;
        } else {
          taken = std::move(folded);
        }
      }
    }
    resolved += taken;
    if (end < path.size()) resolved.push_back('/');
    start = end + 1;
  }
  return resolved;
}

PosixFileSystem::~PosixFileSystem() { CloseAll(); }

int PosixFileSystem::Open(std::string_view path) {
  if (path.empty()) Raise(Error::kBadFileNameOrNumber);
  if (BadName(path)) Raise(Error::kBadFileName);
  const std::string name = ResolvePath(path);
  // Shared, no locks; O_NONBLOCK only so that a FIFO cannot hang the open.
  int fd;
  do {
    fd = ::open(name.c_str(), O_CLOEXEC | O_NOCTTY | O_RDONLY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseErrno(Access::kOpenForReading, name);
  struct stat info;
  std::optional<Error> refusal;
  if (::fstat(fd, &info) != 0) {
    refusal = ErrorOf(errno, Access::kOpenForReading, name);
  } else if (S_ISDIR(info.st_mode)) {
    refusal = Error::kPathFileAccessError;  // Linux lets a directory be opened for reading
  } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    refusal = ErrorOf(errno, Access::kOpenForReading, name);
  }
  if (refusal) {
    ::close(fd);
    Raise(*refusal);
  }
  return Adopt(fd, IdOf(info));
}

int PosixFileSystem::Adopt(int fd, const FileId& id) {
  std::size_t handle = 1;
  while (handle < slots_.size() && slots_[handle].fd >= 0) ++handle;
  if (handle == slots_.size()) slots_.emplace_back();
  slots_[handle] = Slot{fd, id};
  return static_cast<int>(handle);
}

PosixFileSystem::Slot& PosixFileSystem::Get(int handle) {
  if (handle < 1 || static_cast<std::size_t>(handle) >= slots_.size() || slots_[handle].fd < 0)
    Raise(Error::kBadFileNameOrNumber);
  return slots_[handle];
}

void PosixFileSystem::Close(int handle) {
  if (handle < 1 || static_cast<std::size_t>(handle) >= slots_.size() || slots_[handle].fd < 0)
    return;
  ::close(slots_[handle].fd);
  slots_[handle] = Slot{};
}

void PosixFileSystem::CloseAll() {
  for (std::size_t handle = 1; handle < slots_.size(); ++handle) Close(static_cast<int>(handle));
}

std::size_t PosixFileSystem::Read(int handle, char* buffer, std::size_t size) {
  Slot& slot = Get(handle);
  ssize_t got;
  do {
    StopOnBreak();
    got = ::read(slot.fd, buffer, size);
  } while (got < 0 && errno == EINTR);
  if (got < 0) RaiseErrno(Access::kRead);
  slot.position += got;
  return static_cast<std::size_t>(got);
}

void PosixFileSystem::Write(int handle, std::string_view bytes) {
  Slot& slot = Get(handle);
  const int fd = slot.fd;
  const std::int64_t start = slot.position;
  ssize_t written;
  do {
    StopOnBreak();
    written = ::write(fd, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  if (written > 0) slot.position += written;
  if (written == static_cast<ssize_t>(bytes.size())) return;
  // A short write means the disk is full, or a signal cut it short.
  const int error = written < 0 ? errno : PendingSignal() != 0 ? EINTR : ENOSPC;
  if (error == ENOSPC || error == EDQUOT || error == EFBIG || error == EINTR) {
    // Take back what part of the line got through, so the page ends with a whole line.
    if (::ftruncate(fd, static_cast<off_t>(start)) != 0) {
      // Nothing more can be done for the page; the disk-full error still stands.
    }
    Close(handle);
    StopOnBreak();
    Raise(Error::kDiskFull);
  }
  errno = error;
  RaiseErrno(Access::kWrite);
}

FileId PosixFileSystem::Identity(int handle) { return Get(handle).id; }

FileStamp PosixFileSystem::Stamp(int handle) {
  struct stat info;
  if (::fstat(Get(handle).fd, &info) != 0) RaiseErrno(Access::kRead);
  return {static_cast<std::int64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

std::int64_t PosixFileSystem::Seek(int handle, std::int64_t offset, int whence) {
  Slot& slot = Get(handle);
  const off_t position = ::lseek(slot.fd, static_cast<off_t>(offset), whence);
  if (position < 0) RaiseErrno(Access::kRead);
  slot.position = position;
  return position;
}

std::optional<FileId> PosixFileSystem::Identify(std::string_view path) {
  if (path.empty() || BadName(path)) return std::nullopt;
  struct stat info;
  if (::stat(ResolvePath(path).c_str(), &info) != 0) return std::nullopt;
  return IdOf(info);
}

void PosixFileSystem::SetPermissions(int handle, unsigned bits) {
  if (::fchmod(Get(handle).fd, static_cast<mode_t>(bits & 0777)) != 0) RaiseErrno(Access::kWrite);
}

unsigned PosixFileSystem::NewFilePermissions() {
  const mode_t mask = ::umask(0);  // the only way to read it is to set it
  ::umask(mask);
  return 0666 & ~static_cast<unsigned>(mask);
}

void PosixFileSystem::Sync(int handle) {
  const int fd = Get(handle).fd;
  int result;
  do {
    result = ::fsync(fd);
  } while (result != 0 && errno == EINTR);
  // EINVAL: a file that has nothing to be flushed to.
  if (result != 0 && errno != EINVAL) RaiseErrno(Access::kWrite);
}

EntryInfo PosixFileSystem::Inspect(std::string_view path) {
  if (path.empty()) Raise(Error::kBadFileNameOrNumber);
  if (BadName(path)) Raise(Error::kBadFileName);
  EntryInfo entry;
  entry.path = ResolvePath(path);
  if (!DirectoryExists(std::string(SplitPath(entry.path).directory))) Raise(Error::kPathNotFound);
  struct stat info;
  if (::lstat(entry.path.c_str(), &info) != 0) {
    if (errno == ENOENT) return entry;
    RaiseErrno(Access::kOpenForWriting, entry.path);
  }
  entry.type = TypeOf(info.st_mode);
  entry.id = IdOf(info);
  entry.permissions = static_cast<unsigned>(info.st_mode) & 0777;
  entry.writable = ::faccessat(AT_FDCWD, entry.path.c_str(), W_OK, AT_EACCESS) == 0;
  return entry;
}

NewFile PosixFileSystem::CreateUnique(std::string_view prefix) {
  if (BadName(prefix)) Raise(Error::kBadFileName);
  constexpr int kTries = 100;
  for (int attempt = 0;; ++attempt) {
    std::string name = std::string(prefix) + UniqueSuffix();
    // Exclusive: an entry of that name, a dangling link included, makes it fail.
    int fd;
    do {
      fd =
          ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EEXIST && attempt < kTries) continue;
    if (fd < 0) RaiseErrno(Access::kOpenForWriting, name);
    struct stat info;
    if (::fstat(fd, &info) != 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(name.c_str());
      errno = error;
      RaiseErrno(Access::kOpenForWriting, name);
    }
    return NewFile{Adopt(fd, IdOf(info)), std::move(name)};
  }
}

void PosixFileSystem::Rename(std::string_view from, std::string_view to) {
  const std::string source(from);
  const std::string target(to);
  if (::rename(source.c_str(), target.c_str()) != 0) RaiseErrno(Access::kOpenForWriting, target);
}

bool PosixFileSystem::DeleteIfSame(std::string_view path, const FileId& id) {
  const std::string name(path);
  struct stat info;
  if (::lstat(name.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    RaiseErrno(Access::kDelete, name);
  }
  if (IdOf(info) != id) return false;
  if (::unlink(name.c_str()) == 0) return true;
  if (errno == ENOENT) return false;
  RaiseErrno(Access::kDelete, name);
}

Text PosixFileSystem::FindFirstMatch(std::string_view pattern, const SearchSkips& skips,
                                     MatchCount* count) {
  const PathParts parts = SplitPath(pattern);
  if (BadName(parts.directory) || parts.name.find('\0') != std::string_view::npos)
    Raise(Error::kBadFileName);
  if (parts.name.rfind('.') == 0) Raise(Error::kBadFileName);  // no name before the extension: ".*"
  const std::string directory =
      parts.directory.empty() ? std::string(".") : ResolvePath(parts.directory);
  const Directory listing(::opendir(directory.c_str()));
  if (!listing) {
    if (errno == ENOENT || errno == ENOTDIR) return {};
    RaiseErrno(Access::kSearch, directory);
  }
  const int directory_fd = ::dirfd(listing.get());
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !MatchesWildcard(parts.name, name)) continue;
    struct stat info;  // symlinks followed: a link to a regular file counts as one
    if (::fstatat(directory_fd, entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
    if (Skipped(name, IdOf(info), skips)) continue;
    if (count == nullptr) return UCase(name);
    if (count->files++ == 0) count->first_on_disk = Text(name);
    count->matches.push_back(
        {Text(name),
         static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec});
  }
  return count == nullptr || count->files == 0 ? Text() : UCase(count->first_on_disk);
}

}  // namespace tabulon
