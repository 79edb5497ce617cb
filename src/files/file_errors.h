// Where what the system said (an errno) becomes the project's error number: the pure
// map, and the raise that names the file as used and as found, with where and why.
#pragma once

#include <string>
#include <string_view>

#include "common/error.h"
#include "common/failure.h"
#include "platform/file_system.h"

namespace tabulon {

// What was being done when the system refused, for the errors that depend on it.
enum class Access { kOpenForReading, kOpenForWriting, kRead, kWrite, kDelete, kSearch, kWriteLog };

// The error of `error` (an errno) met while doing `access`; `folder_exists` tells a
// missing file (its folder is there) from a missing folder. Does no I/O.
Error ErrorOf(int error, Access access, bool folder_exists = true);

// The folder `directory` (a path's folder part with its "/", "" for the current one)
// as a line names it: without its last "/", the current folder by its absolute path.
std::string FolderShown(FileSystem& files, std::string_view directory);

// Adds where a relative path was looked for: the current folder, and the path's own.
void NoteWhereLooked(FileSystem& files, std::string_view on_disk, Failure& failure);

// Raises the error of `error`, naming `named` (the path as the run used it) and
// `on_disk` (as found; `named` when empty). The failure carries the errno; a relative
// path not found names the folder it was looked in; an open refused by a folder of the
// path that may not be searched names that folder.
// Raises 53 (76 when its folder is missing too) for `named` found as `on_disk`, which
// no system call reported: a search that matched nothing. `detail` says what failed.
[[noreturn]] void RaiseNotFound(FileSystem& files, std::string_view named, std::string_view on_disk,
                                std::string_view detail = {});

[[noreturn]] void RaiseErrno(FileSystem& files, int error, Access access, std::string_view named,
                             std::string_view on_disk = {});

}  // namespace tabulon
