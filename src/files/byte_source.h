// What an input's bytes are read from: a file opened for reading, or a member of an
// archive read as a stream. The line reader reads every input through one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/file_system.h"

namespace tabulon {

// The block an input is read in: by the line reader, from an archive, and to the end of a
// list whose checksum is still to be checked.
inline constexpr std::size_t kReadBlockSize = 64 * 1024;

// The size, modification and change times of the file a source reads, and the file its
// name now names, as they are now: a file that changes while it is read, even written
// over in place with its time put back, or replaced under its name, shows another stamp
// at the end than at the start.
struct SourceStamp {
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  FileId named;  // all zero when the name names nothing now
  friend bool operator==(const SourceStamp&, const SourceStamp&) = default;
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes where the last read ended; 0 at the end of the data. A
  // failure raises its error, naming the file.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  // The stamp of the file the bytes come from (for an archive member, the archive's).
  virtual SourceStamp Stamp() = 0;
  // Moves where the next read begins (`whence`: SEEK_SET, SEEK_CUR or SEEK_END) and
  // gives the new offset from the start; none from a source that cannot move (a stream).
  virtual std::optional<std::int64_t> Seek(std::int64_t /*offset*/, int /*whence*/) {
    return std::nullopt;
  }
};

}  // namespace tabulon
