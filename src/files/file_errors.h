// The one place where what the system said (an errno) becomes the project's error
// number, raised as a Failure that names the file as the run named it.
#pragma once

#include <string_view>

#include "common/error.h"
#include "platform/file_system.h"

namespace tabulon {

// What was being done when the system refused, for the few errors that depend on it.
enum class Access { kOpenForReading, kOpenForWriting, kRead, kWrite, kDelete, kSearch };

// The error of `error` (an errno) met while doing `access` on the file `on_disk` (the
// path as found; a missing file and a missing folder differ by whether its folder is
// there).
Error ErrorOf(FileSystem& files, int error, Access access, std::string_view on_disk);

// Raises the error of `error`, naming `named` (the path as the run used it).
[[noreturn]] void RaiseErrno(FileSystem& files, int error, Access access, std::string_view named,
                             std::string_view on_disk = {});

}  // namespace tabulon
