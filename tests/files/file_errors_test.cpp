// The errno map alone: every errno the run's calls can answer, in each kind of access
// where the answer depends on it, with no disk behind it.
#include "files/file_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tabulon {
namespace {

TEST(ErrnoMap, EachErrnoHasItsNumberForEachAccess) {
  const struct {
    int error;
    Access access;
    bool folder_exists;
    int number;
  } cases[] = {
      {ENOENT, Access::kOpenForReading, true, 53},
      {ENOENT, Access::kOpenForReading, false, 76},
      {ENOENT, Access::kSearch, true, 53},
      {ENOENT, Access::kOpenForWriting, false, 76},
      {ENOTDIR, Access::kRead, true, 76},
      {ENAMETOOLONG, Access::kOpenForReading, true, 64},
      {EMFILE, Access::kOpenForReading, true, 67},
      {ENFILE, Access::kOpenForWriting, true, 67},
      {ENOMEM, Access::kRead, true, 7},
      {EACCES, Access::kOpenForWriting, true, 75},
      {EACCES, Access::kOpenForReading, true, 75},
      {EPERM, Access::kDelete, true, 75},
      {EISDIR, Access::kOpenForReading, true, 75},
      {EROFS, Access::kOpenForWriting, true, 70},
      {EROFS, Access::kDelete, true, 70},
      {ETXTBSY, Access::kOpenForWriting, true, 70},
      {EAGAIN, Access::kOpenForReading, true, 70},
      {EIO, Access::kSearch, true, 57},
      {EIO, Access::kWriteLog, true, 57},
      // A full disk is only a write's; an open that meets it is out of some table.
      {ENOSPC, Access::kWrite, true, 61},
      {EDQUOT, Access::kWrite, true, 61},
      {EFBIG, Access::kWrite, true, 61},
      {ENOSPC, Access::kWriteLog, true, 61},
      {ENOSPC, Access::kOpenForWriting, true, 67},
      // The log's reader gone; what else a log write meets is a device's fault.
      {EPIPE, Access::kWriteLog, true, 75},
      {EBADF, Access::kWriteLog, true, 57},
      {EINVAL, Access::kWriteLog, true, 57},
      // Any other answer: an input not found, an output refused.
      {EINVAL, Access::kOpenForReading, true, 53},
      {EINVAL, Access::kDelete, true, 53},
      {EINVAL, Access::kSearch, true, 53},
      {EINVAL, Access::kWrite, true, 75},
      {EINVAL, Access::kRead, true, 75},
      {ELOOP, Access::kOpenForWriting, true, 75},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Number(ErrorOf(c.error, c.access, c.folder_exists)), c.number)
        << "errno " << c.error << ", access " << static_cast<int>(c.access) << ", folder "
        << (c.folder_exists ? "there" : "missing");
}

}  // namespace
}  // namespace tabulon
