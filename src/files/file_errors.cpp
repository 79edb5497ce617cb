/*
 * Turns a refused system call or an empty search into a thrown Failure. Both raising functions
 * check whether the path's folder exists, let ErrorOf choose the error number from that, and
 * attach the path as found on disk. They then add a note on where a relative path was looked for.
 * After a permission error on an open or a search, the path is also probed folder by folder, so
 * that the report can name the folder that refused.
 */
#include "files/file_errors.h"

#include <cerrno>

#include "common/failure.h"
#include "files/file_names.h"

namespace tabulon {
namespace {

// The first folder of `path` that this process may not search, when one refuses.
std::string_view FolderRefusingSearch(FileSystem& files, std::string_view path) {
  // Starting at 1 skips a leading "/". For "/a/b/c" the probes are "/a/." and then "/a/b/.":
  // looking up "." inside a folder needs search permission on that folder itself. The result is a
  // view into `path`, which must outlive it.
  for (std::size_t slash = path.find('/', 1); slash != std::string_view::npos;
       slash = path.find('/', slash + 1)) {
    const std::string_view folder = path.substr(0, slash + 1);
    FileStat stat;
    if (files.Stat(std::string(folder) + ".", stat) == EACCES) return folder;
  }
  return {};
}

}  // namespace

Error ErrorOf(int error, Access access, bool folder_exists) {
  switch (error) {
    case ENOENT:
      return folder_exists ? Error::kFileNotFound : Error::kPathNotFound;
    case ENOTDIR:
      return Error::kPathNotFound;
    case ENAMETOOLONG:
      return Error::kBadFileName;
    case EMFILE:
    case ENFILE:
      return Error::kTooManyFiles;
    case ENOMEM:
      return Error::kOutOfMemory;
    case EACCES:
    case EPERM:
    case EISDIR:
      return Error::kPathFileAccessError;
    case EROFS:
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where the two codes are equal, a second case label with the same value would not compile.
    case EWOULDBLOCK:
#endif
      return Error::kPermissionDenied;
    case EIO:
      return Error::kDeviceIoError;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      // Only a write fills the disk; elsewhere the system is out of some table.
      return access == Access::kWrite || access == Access::kWriteLog ? Error::kDiskFull
                                                                     : Error::kTooManyFiles;
    case EPIPE:
      // The log's reader has gone.
      return Error::kPathFileAccessError;
    default:
      break;
  }
  // Codes not named above are settled by the access alone: ELOOP gives 53 during a search but 75
  // during a read.
  switch (access) {
    case Access::kOpenForReading:
    case Access::kDelete:
    case Access::kSearch:
      return Error::kFileNotFound;
    case Access::kWriteLog:
      return Error::kDeviceIoError;
    case Access::kOpenForWriting:
    case Access::kRead:
    case Access::kWrite:
      break;
  }
  return Error::kPathFileAccessError;
}

std::string FolderShown(FileSystem& files, std::string_view directory) {
  if (directory.empty()) {
    std::string current;
    return files.CurrentFolder(current) == 0 ? current : std::string(".");
  }
  // The size check keeps the root "/" from becoming an empty name.
  if (directory.size() > 1 && directory.ends_with('/')) directory.remove_suffix(1);
  return std::string(directory);
}

void NoteWhereLooked(FileSystem& files, std::string_view on_disk, Failure& failure) {
  if (on_disk.starts_with('/')) return;
  std::string current;
  if (files.CurrentFolder(current) != 0) return;
  if (const std::string_view directory = SplitPath(on_disk).directory; !directory.empty())
    (current += '/') += FolderShown(files, directory);
  failure.Note("looked for in " + current);
}

void RaiseNotFound(FileSystem& files, std::string_view named, std::string_view on_disk,
                   std::string_view detail) {
  const bool folder_exists = DirectoryExists(files, SplitPath(on_disk).directory);
  // ENOENT only selects 53 or 76 here; the failure's system_error() stays 0, as no call failed.
  Failure failure(ErrorOf(ENOENT, Access::kSearch, folder_exists), std::string(named),
                  std::string(detail));
  failure.Found(on_disk);
  NoteWhereLooked(files, on_disk, failure);
  throw failure;
}

void RaiseErrno(FileSystem& files, int error, Access access, std::string_view named,
                std::string_view on_disk) {
  if (on_disk.empty()) on_disk = named;
  const std::string_view directory = SplitPath(on_disk).directory;
  // Only ENOENT depends on the folder, so other errors skip the disk check.
  const bool folder_exists = error != ENOENT || DirectoryExists(files, directory);
  Failure failure(ErrorOf(error, access, folder_exists), std::string(named));
  failure.Found(on_disk).SaidBySystem(error);
  if (error == ENOENT || error == ENOTDIR) NoteWhereLooked(files, on_disk, failure);
  if (error == EACCES && (access == Access::kOpenForReading || access == Access::kSearch)) {
    if (const std::string_view folder = FolderRefusingSearch(files, on_disk); !folder.empty()) {
      failure.Found(FolderShown(files, folder))
          .Note("this folder may not be searched, so " + std::string(on_disk) +
                " cannot be reached");
    } else if (access == Access::kSearch) {
      // Every folder on the way could be searched, so the refusal is put down to listing the last
      // one.
      failure.Found(FolderShown(files, directory))
          .Note("this folder may not be listed, so " + std::string(on_disk) +
                " cannot be searched");
    }
  }
  throw failure;
}

}  // namespace tabulon
