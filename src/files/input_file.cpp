/*
 * Finds, opens and checks an input file, then reads it through the open handle. OpenInputFile
 * tests the name and resolves it, then hands over to OpenNamedFile, which refuses all but regular
 * files and builds the FileSource. Errors of the open file go to RaiseErrno with both the name as
 * used and the name on disk.
 */
#include "files/input_file.h"

#include <cerrno>
#include <utility>

#include "common/failure.h"
#include "files/file_errors.h"
#include "files/file_names.h"
#include "files/stop_on_break.h"

namespace tabulon {

FileSource::FileSource(FileSystem& files, BreakSignals& breaks, std::unique_ptr<File> file,
                       std::string_view named, std::string_view on_disk, FileId id)
    : files_(files),
      breaks_(breaks),
      file_(std::move(file)),
      named_(named),
      on_disk_(on_disk),
      id_(id) {}

std::size_t FileSource::Read(char* buffer, std::size_t size) {
  for (;;) {
    // Inside the loop, so that a read interrupted by the break's own signal comes back here before
    // it is tried again.
    StopOnBreak(breaks_);
    std::size_t got = 0;
    const int error = file_->Read(buffer, size, got);
    if (error == EINTR) continue;
    if (error != 0) RaiseErrno(files_, error, Access::kRead, named_, on_disk_);
    return got;
  }
}

SourceStamp FileSource::Stamp() {
  FileStat stat;
  if (const int error = file_->Stat(stat); error != 0)
    RaiseErrno(files_, error, Access::kRead, named_, on_disk_);
  // The name is looked up afresh beside the open handle's own stat, so a file since put in its
  // place shows as another id. A failed lookup gives a default FileId and raises nothing.
  FileStat now;
  const FileId named = files_.Stat(on_disk_, now) == 0 ? now.id : FileId{};
  return SourceStamp{stat.size, stat.modified_ns, stat.changed_ns, named};
}

std::optional<std::int64_t> FileSource::Seek(std::int64_t offset, int whence) {
  std::int64_t position = 0;
  if (const int error = file_->Seek(offset, whence, position); error != 0)
    RaiseErrno(files_, error, Access::kRead, named_, on_disk_);
  return position;
}

std::unique_ptr<FileSource> OpenInputFile(FileSystem& files, BreakSignals& breaks,
                                          std::string_view path) {
  if (path.empty()) Raise(Error::kBadFileNameOrNumber, path);
  if (BadName(path)) Raise(Error::kBadFileName, path);
  return OpenNamedFile(files, breaks, ResolvePath(files, path), path);
}

std::unique_ptr<FileSource> OpenNamedFile(FileSystem& files, BreakSignals& breaks,
                                          std::string_view on_disk, std::string_view path) {
  const std::string name(on_disk);
  // Throws on every call, so the checks below need no return after it.
  const auto no_input = [&](std::string note) {
    throw Failure(Error::kPathFileAccessError, std::string(path)).Found(name).Note(std::move(note));
  };
  // A socket cannot even be opened; like a FIFO or a device it is no input.
  if (FileStat kind; files.Stat(name, kind) == 0 && kind.kind == FileKind::kSocket)
    no_input("a socket, not a file");
  std::unique_ptr<File> file;
  if (const int error = files.OpenForReading(name, file); error != 0)
    RaiseErrno(files, error, Access::kOpenForReading, path, name);
  // Asked of the open handle, since the name may have come to mean another file after the check
  // above.
  FileStat stat;
  if (const int error = file->Stat(stat); error != 0)
    RaiseErrno(files, error, Access::kOpenForReading, path, name);
  // Only a regular file is an input: a folder, a FIFO or a device could hang the run
  // or never end.
  if (stat.kind == FileKind::kDirectory) no_input("a folder, not a file");
  if (stat.kind != FileKind::kFile) no_input("a device or a FIFO, not a file");
  // Comes after the kind checks, so it is reached for a regular file only.
  if (const int error = file->ClearNonBlocking(); error != 0)
    RaiseErrno(files, error, Access::kOpenForReading, path, name);
  return std::make_unique<FileSource>(files, breaks, std::move(file), path, name, stat.id);
}

}  // namespace tabulon
