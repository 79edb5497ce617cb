// The file-system seam: numbered handles under the lowest-free rule, files opened for
// reading, what an entry is, new files made aside, written and renamed into place, and
// the wildcard search. Failures raise their error numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace tabulon {

// Identifies one file whatever name reaches it (device and inode on POSIX).
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// What a directory entry is, seen without following a symbolic link at its name.
enum class EntryType {
  kMissing,
  kFile,
  kDirectory,
  kLink,
  kOther
};  // kOther: device, FIFO, socket

struct EntryInfo {
  Text path;  // the path as found: each component exact, else its first folded match
  EntryType type = EntryType::kMissing;
  FileId id;
  unsigned permissions = 0;  // the permission bits (0777) of what is there
  bool writable = false;     // this process may write to it
};

// A new file made under a name of its own, open for reading and writing.
struct NewFile {
  int handle = 0;
  Text path;
};

// What the nodelist search passes over: these files, and the names that begin with
// `hidden_prefix` (ASCII letters folded; empty for none).
struct SearchSkips {
  std::vector<FileId> files;
  Text hidden_prefix;
};

// One file a search matched: its name as it is on disk and its modification time.
struct MatchedFile {
  Text name;
  std::int64_t modified_ns = 0;
  friend bool operator==(const MatchedFile&, const MatchedFile&) = default;
};

// What a search saw beyond its first match: how many files matched, the first one's
// name as it is on disk, and every match in directory order.
struct MatchCount {
  int files = 0;
  Text first_on_disk;
  std::vector<MatchedFile> matches;
};

// The size and modification time of an open file as they are now.
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens the existing file `path` for reading under the lowest free handle (1, 2, ...).
  // Paths are resolved one component at a time: the exact name first, else the first
  // entry in directory order whose upper-cased name matches. A directory raises 75.
  virtual int Open(std::string_view path) = 0;
  // Closes the handle; a handle that is not open is ignored.
  virtual void Close(int handle) = 0;
  // Closes every open handle.
  virtual void CloseAll() = 0;

  // Reads up to `size` bytes where the last read ended; 0 at the end of the file.
  virtual std::size_t Read(int handle, char* buffer, std::size_t size) = 0;
  // Writes all of `bytes` to a new file after what is written so far, with one write;
  // a short write takes its part back, closes the handle and raises 61.
  virtual void Write(int handle, std::string_view bytes) = 0;
  virtual FileId Identity(int handle) = 0;
  virtual FileStamp Stamp(int handle) = 0;
  // Moves where the next read begins (`whence`: SEEK_SET, SEEK_CUR or SEEK_END); the new
  // offset from the start of the file.
  virtual std::int64_t Seek(int handle, std::int64_t offset, int whence) = 0;

  // Gives the file the permission bits `bits` (0777).
  virtual void SetPermissions(int handle, unsigned bits) = 0;
  // The bits a new file gets: 0666 less the process's umask.
  virtual unsigned NewFilePermissions() = 0;
  // Puts the file's bytes on the disk before it returns.
  virtual void Sync(int handle) = 0;

  // The file `path` names, when it names an existing entry (links followed).
  virtual std::optional<FileId> Identify(std::string_view path) = 0;
  // The entry `path` names, its folder resolved as every path is; a final symbolic
  // link is reported, not followed. A missing folder raises 76.
  virtual EntryInfo Inspect(std::string_view path) = 0;
  // Makes a file named `prefix` + a suffix no entry has, never through a link and never
  // an existing file; the folder in `prefix` is taken as it is written.
  virtual NewFile CreateUnique(std::string_view prefix) = 0;
  // Renames the entry `from` to `to`, replacing what `to` names, in one step. Both
  // names are taken exactly as written.
  virtual void Rename(std::string_view from, std::string_view to) = 0;
  // Deletes the entry named exactly `path` when it is still the file `id`; false when
  // there is no such entry or it is another file.
  virtual bool DeleteIfSame(std::string_view path, const FileId& id) = 0;
  // The bare, upper-cased name of the first ordinary file in directory order that the
  // pattern's last component matches ("*" and "?"; name and extension apart, ASCII
  // letters folded), passing over what `skips` names; empty when none does. Given
  // `count`, the search goes on to the end and counts every match.
  virtual Text FindFirstMatch(std::string_view pattern, const SearchSkips& skips,
                              MatchCount* count = nullptr) = 0;
};

}  // namespace tabulon
