/*
 * Turns an errno into a project error by testing for known codes first and falling back on the
 * kind of access for the rest. RaiseErrno does the lookup with the path on disk but puts the run's
 * own path in the failure.
 */
#include "files/file_errors.h"

#include <cerrno>
#include <string>

#include "common/failure.h"
#include "files/file_names.h"

namespace tabulon {

Error ErrorOf(FileSystem& files, int error, Access access, std::string_view on_disk) {
  // ENOENT does not say which part is missing, so the folder is looked up: for "in/list.txt", a
  // missing "in/" gives kPathNotFound, an existing one kFileNotFound.
  if (error == ENOENT)
    return DirectoryExists(files, SplitPath(on_disk).directory) ? Error::kFileNotFound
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
  // These codes mean a full disk only when a write met them; from an open they give kTooManyFiles.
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

void RaiseErrno(FileSystem& files, int error, Access access, std::string_view named,
                std::string_view on_disk) {
  Raise(ErrorOf(files, error, access, on_disk.empty() ? named : on_disk), named);
}

}  // namespace tabulon
