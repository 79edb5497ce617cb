// A ByteSource over a file already open under a handle of the file system: how the
// line reader reads a file opened the numbered way.
#pragma once

#include "files/byte_source.h"
#include "platform/file_system.h"

namespace tabulon {

class HandleSource : public ByteSource {
 public:
  HandleSource(FileSystem& files, int handle) : files_(files), handle_(handle) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    return files_.Read(handle_, buffer, size);
  }
  SourceStamp Stamp() override {
    const FileStamp stamp = files_.Stamp(handle_);
    return {stamp.size, stamp.modified_ns};
  }
  std::optional<std::int64_t> Seek(std::int64_t offset, int whence) override {
    return files_.Seek(handle_, offset, whence);
  }

 private:
  FileSystem& files_;
  int handle_;
};

}  // namespace tabulon
