// The file-system seam: numbered handles under the lowest-free rule, byte reads and
// writes, deletion and the wildcard search. Failures raise their error numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/text.h"

namespace tabulon {

// Identifies one file whatever name reaches it (device and inode on POSIX).
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// What a search saw beyond its first match: how many files matched, and the first
// one's name as it is on disk.
struct MatchCount {
  int files = 0;
  Text first_on_disk;
};

enum class OpenMode {
  kRead,    // an existing file, read only
  kAppend,  // read and write, created empty when missing, never truncated
  kBytes,   // read and write with explicit positions, created empty when missing
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens `path` under the lowest free handle (1, 2, ...). Paths are resolved one
  // component at a time: the exact name first, else the first entry in directory
  // order whose upper-cased name matches. Opening for writing a file that is open
  // for reading raises 55; a directory opened for reading raises 75.
  virtual int Open(std::string_view path, OpenMode mode) = 0;
  // Closes the handle; a handle that is not open is ignored.
  virtual void Close(int handle) = 0;
  // Closes every open handle.
  virtual void CloseAll() = 0;

  // Reads up to `size` bytes at the handle's position; 0 at the end of the file.
  virtual std::size_t Read(int handle, char* buffer, std::size_t size) = 0;
  // Writes all of `bytes` at the handle's position with one write; a short write
  // closes the handle and raises 61.
  virtual void Write(int handle, std::string_view bytes) = 0;
  // 0-based byte offsets.
  virtual void Seek(int handle, std::int64_t offset) = 0;
  virtual std::int64_t Position(int handle) = 0;
  virtual std::int64_t Size(int handle) = 0;
  virtual FileId Identity(int handle) = 0;
  // True when some open handle reads the file `id` names.
  virtual bool IsOpenForReading(const FileId& id) = 0;

  // The file `path` names, when it names an existing entry.
  virtual std::optional<FileId> Identify(std::string_view path) = 0;
  // Deletes the one file `path` names.
  virtual void Delete(std::string_view path) = 0;
  // The bare, upper-cased name of the first ordinary file in directory order that the
  // pattern's last component matches ("*" and "?"; name and extension apart), passing
  // over the file `skip` names; empty when none does. Given `count`, the search goes
  // on to the end and counts every match.
  virtual Text FindFirstMatch(std::string_view pattern, const std::optional<FileId>& skip,
                              MatchCount* count = nullptr) = 0;
};

}  // namespace tabulon
