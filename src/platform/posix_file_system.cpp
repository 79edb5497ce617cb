#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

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

// The one place where an errno becomes an error number.
int ErrorNumber(int error, Access access, const std::string& path) {
  if (error == ENOENT) return DirectoryExists(std::string(SplitPath(path).directory)) ? 53 : 76;
  if (error == ENOTDIR) return 76;
  if (error == ENAMETOOLONG) return 64;
  if (error == EMFILE || error == ENFILE) return 67;
  if (error == ENOMEM) return 7;
  if (error == EACCES || error == EPERM || error == EISDIR) return 75;
  if (error == EROFS || error == EBUSY || error == ETXTBSY || error == EAGAIN || error == EWOULDBLOCK) return 70;
  if (error == EIO) return 57;
  if (error == ENOSPC || error == EDQUOT || error == EFBIG) return access == Access::kWrite ? 61 : 67;
  switch (access) {
    case Access::kOpenForReading:
    case Access::kDelete:
    case Access::kSearch:
      return 53;
    case Access::kOpenForWriting:
    case Access::kRead:
    case Access::kWrite:
      break;
  }
  return 75;
}

[[noreturn]] void RaiseErrno(Access access, const std::string& path = {}) { Raise(ErrorNumber(errno, access, path)); }

// A break signal that has come ends the run from inside a read or write too: one that
// blocks (a stalled FIFO) or one that never finishes a line (a device of NUL bytes).
void StopOnBreak() {
  if (const int signal = PendingSignal()) throw BreakRequest(signal);
}

bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UCaseByte(static_cast<unsigned char>(a[i])) != UCaseByte(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// The first entry of `directory` in its own order whose UCase equals that of `part`.
std::string FoldedEntry(const std::string& directory, std::string_view part) {
  const Directory listing(::opendir(directory.empty() ? "." : directory.c_str()));
  if (!listing) return {};
  while (const dirent* entry = ::readdir(listing.get()))
    if (SameFolded(entry->d_name, part)) return entry->d_name;
  return {};
}

bool BadName(std::string_view path) {
  return HasWildcard(path) || path.find('\0') != std::string_view::npos;
}

FileId IdOf(const struct stat& info) {
  return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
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

int PosixFileSystem::Open(std::string_view path, OpenMode mode) {
  if (path.empty()) Raise(52);
  if (BadName(path)) Raise(64);
  const std::string name = ResolvePath(path);
  const bool reading = mode == OpenMode::kRead;
  const Access access = reading ? Access::kOpenForReading : Access::kOpenForWriting;
  // Shared, no locks; O_NONBLOCK only so that a FIFO cannot hang the open.
  const int flags = O_CLOEXEC | O_NOCTTY | (reading ? O_RDONLY | O_NONBLOCK : O_RDWR | O_CREAT);
  int fd;
  do {
    fd = ::open(name.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseErrno(access, name);
  struct stat info;
  int refusal = 0;
  if (::fstat(fd, &info) != 0) {
    refusal = ErrorNumber(errno, access, name);
  } else if (S_ISDIR(info.st_mode)) {
    refusal = 75;  // Linux lets a directory be opened for reading
  } else if (!reading && IsOpenForReading(IdOf(info))) {
    refusal = 55;
  } else if (reading && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    refusal = ErrorNumber(errno, access, name);
  }
  if (refusal != 0) {
    ::close(fd);
    Raise(refusal);
  }
  std::size_t handle = 1;
  while (handle < slots_.size() && slots_[handle].fd >= 0) ++handle;
  if (handle == slots_.size()) slots_.emplace_back();
  slots_[handle] = Slot{fd, mode, IdOf(info)};
  return static_cast<int>(handle);
}

PosixFileSystem::Slot& PosixFileSystem::Get(int handle) {
  if (handle < 1 || static_cast<std::size_t>(handle) >= slots_.size() || slots_[handle].fd < 0) Raise(52);
  return slots_[handle];
}

void PosixFileSystem::Close(int handle) {
  if (handle < 1 || static_cast<std::size_t>(handle) >= slots_.size() || slots_[handle].fd < 0) return;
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
    Raise(61);
  }
  errno = error;
  RaiseErrno(Access::kWrite);
}

void PosixFileSystem::Seek(int handle, std::int64_t offset) {
  Slot& slot = Get(handle);
  const off_t position = ::lseek(slot.fd, static_cast<off_t>(offset), SEEK_SET);
  if (position < 0) RaiseErrno(Access::kRead);
  slot.position = position;
}

std::int64_t PosixFileSystem::Position(int handle) { return Get(handle).position; }

std::int64_t PosixFileSystem::Size(int handle) {
  struct stat info;
  if (::fstat(Get(handle).fd, &info) != 0) RaiseErrno(Access::kRead);
  return info.st_size;
}

FileId PosixFileSystem::Identity(int handle) { return Get(handle).id; }

bool PosixFileSystem::IsOpenForReading(const FileId& id) {
  for (const Slot& slot : slots_)
    if (slot.fd >= 0 && slot.mode == OpenMode::kRead && slot.id == id) return true;
  return false;
}

std::optional<FileId> PosixFileSystem::Identify(std::string_view path) {
  if (path.empty() || BadName(path)) return std::nullopt;
  struct stat info;
  if (::stat(ResolvePath(path).c_str(), &info) != 0) return std::nullopt;
  return IdOf(info);
}

void PosixFileSystem::Delete(std::string_view path) {
  if (path.empty()) Raise(53);
  if (BadName(path)) Raise(64);
  const std::string name = ResolvePath(path);
  struct stat info;
  if (::lstat(name.c_str(), &info) != 0) RaiseErrno(Access::kDelete, name);
  if (S_ISDIR(info.st_mode)) Raise(75);
  // A read-only page is refused, not replaced behind its owner's back.
  if (!S_ISLNK(info.st_mode) && ::faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0 &&
      (errno == EACCES || errno == EROFS || errno == EPERM))
    RaiseErrno(Access::kDelete, name);
  if (::unlink(name.c_str()) != 0) RaiseErrno(Access::kDelete, name);
}

Text PosixFileSystem::FindFirstMatch(std::string_view pattern, const std::optional<FileId>& skip,
                                     MatchCount* count) {
  const PathParts parts = SplitPath(pattern);
  if (BadName(parts.directory) || parts.name.find('\0') != std::string_view::npos) Raise(64);
  if (parts.name.rfind('.') == 0) Raise(64);  // no name before the extension: ".*"
  const std::string directory = parts.directory.empty() ? std::string(".") : ResolvePath(parts.directory);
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
    if (skip && *skip == IdOf(info)) continue;
    if (count == nullptr) return UCase(name);
    if (count->files++ == 0) count->first_on_disk = Text(name);
  }
  return count == nullptr || count->files == 0 ? Text() : UCase(count->first_on_disk);
}

}  // namespace tabulon
