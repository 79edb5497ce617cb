// An input of the run (the configuration, a template, the nodelist) opened by its name
// as the run writes it, and read as a ByteSource that owns the open file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "files/byte_source.h"
#include "platform/break_signals.h"
#include "platform/file_system.h"

namespace tabulon {

class FileSource : public ByteSource {
 public:
  // `named`: the path as the run used it; `on_disk`: the name that reached the file,
  // which a failure names.
  FileSource(FileSystem& files, BreakSignals& breaks, std::unique_ptr<File> file,
             std::string_view named, std::string_view on_disk, FileId id);
  // A break that has come, before the read or while it waits, ends the run; a read cut
  // short by another signal is made again.
  std::size_t Read(char* buffer, std::size_t size) override;
  SourceStamp Stamp() override;
  std::optional<std::int64_t> Seek(std::int64_t offset, int whence) override;
  // The file read, whatever name reached it.
  const FileId& id() const { return id_; }
  // The path as found on disk, each component as its folder lists it.
  const std::string& on_disk() const { return on_disk_; }

 private:
  FileSystem& files_;
  BreakSignals& breaks_;
  std::unique_ptr<File> file_;
  std::string named_;
  std::string on_disk_;
  FileId id_;
};

// Opens `path` for reading, its name found by the name rules: empty -> 52, a wildcard
// -> 64; what is no regular file after links are followed (a folder, a FIFO, a
// device, a socket) -> 75, nothing read. Failures name the path as found.
std::unique_ptr<FileSource> OpenInputFile(FileSystem& files, BreakSignals& breaks,
                                          std::string_view path);
// Opens the file named `on_disk` exactly, no name rule applied (what a folder listing
// gave); `named` is what a failure names. The same kinds are refused as above.
std::unique_ptr<FileSource> OpenNamedFile(FileSystem& files, BreakSignals& breaks,
                                          std::string_view on_disk, std::string_view named);

}  // namespace tabulon
