/*
 * Keeps a whole file system in memory: a list of entries for files and folders, and a fixed table
 * of handles. An entry is found by its path text, either as normalised or after Resolve has
 * matched each component without regard to case. Open and CreateUnique give a handle a share of
 * the file's bytes and its inode, so an open file stays usable after its entry is renamed,
 * replaced or deleted. Failures leave as a raised Error, and a capacity limit on the bytes of all
 * files plays the full disk.
 */
#include "platform/memory_file_system.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "common/failure.h"
#include "platform/wildcard.h"

namespace tabulon {
namespace {

// With one device for all entries, the inode alone tells them apart; numbers come from a rising
// counter, so a deleted file's number is not given out again.
constexpr std::uint64_t kDevice = 1;

// A component longer than a directory entry can hold, as on Linux (NAME_MAX).
bool TooLong(std::string_view path) {
  constexpr std::size_t kNameMax = 255;
  std::size_t run = 0;
  for (const char byte : path) {
    // The count restarts at each slash, so a long path of short names passes: a component of 255
    // bytes is accepted, one of 256 is not.
    run = byte == '/' ? 0 : run + 1;
    if (run > kNameMax) return true;
  }
  return false;
}

// "a/b/c" gives "a/b", while "a" and "/a" both give "". A caller that compares a folder with this
// result must therefore turn "/" into "" first.
std::string_view Parent(std::string_view normalised) {
  const auto slash = normalised.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : normalised.substr(0, slash);
}

}  // namespace

// Drops empty and "." components and a trailing slash: "./a//b/" becomes "a/b", and "/" stays "/".
// A ".." is kept as an ordinary name.
std::string MemoryFileSystem::Normalise(std::string_view path) {
  std::string result;
  std::size_t start = 0;
  if (!path.empty() && path.front() == '/') result.push_back('/');
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const auto part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      if (!result.empty() && result.back() != '/') result.push_back('/');
      result.append(part);
    }
    start = end + 1;
  }
  return result;
}

// Walks the path one component at a time and takes over the stored spelling: with "Data" and
// "Data/List.txt" present, "data/LIST.TXT" becomes "Data/List.txt".
std::string MemoryFileSystem::Resolve(std::string_view path) const {
  const std::string normalised = Normalise(path);
  std::string resolved = !normalised.empty() && normalised.front() == '/' ? "/" : "";
  bool resolving = true;  // once a component matches nothing, the rest stays as written
  std::size_t start = resolved.size();
  while (start < normalised.size()) {
    auto end = normalised.find('/', start);
    if (end == std::string::npos) end = normalised.size();
    const std::string_view part = std::string_view(normalised).substr(start, end - start);
    const std::string parent = resolved;
    if (!resolved.empty() && resolved != "/") resolved.push_back('/');
    const std::size_t at = resolved.size();
    resolved.append(part);
    // An exact match wins, so two names that differ only in case can both be reached; the folded
    // search runs when there is none and takes the first hit in entry order.
    if (resolving && !std::any_of(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return e.path == resolved; })) {
      const auto folded = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return Parent(e.path) == std::string_view(parent == "/" ? "" : parent) &&
               SameNameFolded(SplitPath(e.path).name, part);
      });
      if (folded == entries_.end()) {
        resolving = false;
      } else {
        resolved.replace(at, std::string::npos, SplitPath(folded->path).name);
      }
    }
    start = end + 1;
  }
  return resolved;
}

// Compares exactly, so callers normalise or resolve first. The pointer holds until an entry is
// added or erased.
const MemoryFileSystem::Entry* MemoryFileSystem::Find(const std::string& resolved) const {
  for (const Entry& entry : entries_)
    if (entry.path == resolved) return &entry;
  return nullptr;
}

MemoryFileSystem::Entry* MemoryFileSystem::Find(const std::string& resolved) {
  return const_cast<Entry*>(std::as_const(*this).Find(resolved));
}

// The current folder and the root have no entries of their own, so they are answered before the
// lookup.
bool MemoryFileSystem::DirectoryExists(const std::string& dir) const {
  if (dir.empty() || dir == "/") return true;
  const Entry* entry = Find(Resolve(dir));
  return entry != nullptr && entry->directory;
}

void MemoryFileSystem::AddDirectory(std::string_view path) {
  entries_.push_back(Entry{Normalise(path), true, false, next_inode_++, nullptr, 0777 & ~umask_});
}

void MemoryFileSystem::AddFile(std::string_view path, std::string_view bytes) {
  // Looks up the spelling as given, without folding case. An existing file keeps its inode, and
  // handles open on it see the new bytes.
  if (Entry* existing = Find(Normalise(path)); existing != nullptr && !existing->directory) {
    *existing->bytes = bytes;  // rewritten in place, as a file written again
    return;
  }
  *AddNewFile(Normalise(path)).bytes = bytes;
}

// The reference returned is good until the entry list next changes.
MemoryFileSystem::Entry& MemoryFileSystem::AddNewFile(const std::string& path) {
  entries_.push_back(Entry{path, false, false, next_inode_++, std::make_shared<std::string>(),
                           NewFilePermissions()});
  return entries_.back();
}

void MemoryFileSystem::SetReadOnly(std::string_view path, bool read_only) {
  if (Entry* entry = Find(Resolve(path))) entry->read_only = read_only;
}

void MemoryFileSystem::SetModified(std::string_view path, std::int64_t modified_ns) {
  if (Entry* entry = Find(Resolve(path))) entry->modified_ns = modified_ns;
}

// Matches the exact spelling, so a caller can tell which case a file was stored under; a folder
// answers nullopt.
std::optional<std::string> MemoryFileSystem::Contents(std::string_view path) const {
  const std::string normalised = Normalise(path);
  for (const Entry& entry : entries_)
    if (entry.path == normalised && !entry.directory) return *entry.bytes;
  return std::nullopt;
}

std::optional<unsigned> MemoryFileSystem::Permissions(std::string_view path) const {
  const Entry* entry = Find(Normalise(path));
  if (entry == nullptr) return std::nullopt;
  // Read-only masks the write bits in the answer, 0644 giving 0444, and leaves the stored bits
  // alone, so clearing the flag brings them back.
  return entry->read_only ? entry->permissions & ~0222u : entry->permissions;
}

std::vector<std::string> MemoryFileSystem::Names() const {
  std::vector<std::string> names;
  for (const Entry& entry : entries_) names.push_back(entry.path);
  return names;
}

int MemoryFileSystem::OpenHandles() const {
  return static_cast<int>(
      std::count_if(handles_.begin(), handles_.end(), [](const Handle& h) { return h.open; }));
}

// The order of the checks decides which error a caller sees: a bad name comes before a missing
// folder, and that before a missing file or a full handle table.
int MemoryFileSystem::Open(std::string_view path) {
  if (path.empty()) Raise(Error::kBadFileNameOrNumber);
  if (HasWildcard(path) || TooLong(path)) Raise(Error::kBadFileName);
  const std::string resolved = Resolve(path);
  if (resolved.empty() || resolved == "/") Raise(Error::kPathFileAccessError);
  if (!DirectoryExists(std::string(Parent(resolved)))) Raise(Error::kPathNotFound);
  Entry* entry = Find(resolved);
  if (entry != nullptr && entry->directory) Raise(Error::kPathFileAccessError);
  if (entry == nullptr) Raise(Error::kFileNotFound);
  // Takes the lowest free handle; numbering starts at 1.
  int handle = 1;
  while (handle <= kMaxHandles && handles_[handle].open) ++handle;
  if (handle > kMaxHandles) Raise(Error::kTooManyFiles);
  // The handle holds no pointer to the entry, which would dangle once the list grows or shrinks.
  handles_[handle] = Handle{true, false, entry->inode, entry->bytes, 0};
  return handle;
}

MemoryFileSystem::Handle& MemoryFileSystem::Get(int handle) {
  if (handle < 1 || handle > kMaxHandles || !handles_[handle].open)
    Raise(Error::kBadFileNameOrNumber);
  return handles_[handle];
}

// A number out of range or already closed is ignored. Clearing the slot also drops its share of
// the bytes, which frees those of a deleted file.
void MemoryFileSystem::Close(int handle) {
  if (handle >= 1 && handle <= kMaxHandles) handles_[handle] = Handle{};
}

void MemoryFileSystem::CloseAll() { handles_.fill(Handle{}); }

std::size_t MemoryFileSystem::Read(int handle, char* buffer, std::size_t size) {
  Handle& h = Get(handle);
  // Seek may leave the position past the end; without this test the subtraction below would wrap
  // round.
  if (h.position >= h.bytes->size()) return 0;
  const std::size_t count = std::min(size, h.bytes->size() - h.position);
  std::copy_n(h.bytes->data() + h.position, count, buffer);
  h.position += count;
  return count;
}

// Counts by entry, so a file deleted while still open no longer takes up capacity.
std::size_t MemoryFileSystem::UsedBytes() const {
  std::size_t used = 0;
  for (const Entry& entry : entries_)
    if (!entry.directory) used += entry.bytes->size();
  return used;
}

void MemoryFileSystem::Write(int handle, std::string_view bytes) {
  Handle& h = Get(handle);
  if (!h.writable) Raise(Error::kPathFileAccessError);
  const std::size_t end = h.position + bytes.size();
  // Only bytes past the present end count against the capacity: 5 bytes written at position 8 of a
  // 10-byte file end at 13 and grow it by 3.
  const std::size_t growth = end > h.bytes->size() ? end - h.bytes->size() : 0;
  if (growth > 0 && UsedBytes() + growth > capacity_) {
    // A short write: nothing of the line stays, so the file still ends with a whole line.
    Close(handle);
    // The handle is closed by now, so a further Write or Read with it raises kBadFileNameOrNumber.
    Raise(Error::kDiskFull);
  }
  // After a Seek past the end, this fills the gap with NUL bytes.
  if (end > h.bytes->size()) h.bytes->resize(end);
  std::copy(bytes.begin(), bytes.end(), h.bytes->begin() + static_cast<std::ptrdiff_t>(h.position));
  h.position = end;
}

FileId MemoryFileSystem::Identity(int handle) { return FileId{kDevice, Get(handle).inode}; }

// The size comes from the handle's bytes but the time from the entry, so a file deleted while open
// reports time 0.
FileStamp MemoryFileSystem::Stamp(int handle) {
  const Handle& h = Get(handle);
  FileStamp stamp{static_cast<std::int64_t>(h.bytes->size()), 0};
  for (const Entry& entry : entries_)
    if (entry.inode == h.inode) stamp.modified_ns = entry.modified_ns;
  return stamp;
}

std::int64_t MemoryFileSystem::Seek(int handle, std::int64_t offset, int whence) {
  Handle& h = Get(handle);
  const std::int64_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? static_cast<std::int64_t>(h.position)
                                                 : static_cast<std::int64_t>(h.bytes->size());
  // A negative target raises before the position is touched; one past the end is allowed.
  if (base + offset < 0) Raise(Error::kIllegalFunctionCall);
  h.position = static_cast<std::size_t>(base + offset);
  return base + offset;
}

// A name that is empty, has a wildcard or matches nothing gives nullopt, where Open would raise.
std::optional<FileId> MemoryFileSystem::Identify(std::string_view path) {
  if (path.empty() || HasWildcard(path)) return std::nullopt;
  const Entry* entry = Find(Resolve(path));
  if (entry == nullptr) return std::nullopt;
  return FileId{kDevice, entry->inode};
}

void MemoryFileSystem::SetPermissions(int handle, unsigned bits) {
  const std::uint64_t inode = Get(handle).inode;
  for (Entry& entry : entries_)
    if (entry.inode == inode) entry.permissions = bits & 0777;
}

// A missing entry is no failure here: the answer then carries the resolved path and the default
// type. A missing folder does raise.
EntryInfo MemoryFileSystem::Inspect(std::string_view path) {
  if (path.empty()) Raise(Error::kBadFileNameOrNumber);
  if (HasWildcard(path) || TooLong(path)) Raise(Error::kBadFileName);
  EntryInfo info;
  info.path = Resolve(path);
  // A path that ends in "/" is all folder, as on disk.
  const std::string folder = path.back() == '/' ? info.path : std::string(Parent(info.path));
  if (!DirectoryExists(folder)) Raise(Error::kPathNotFound);
  if (info.path.empty() || info.path == "/") {
    info.type = EntryType::kDirectory;
    return info;
  }
  const Entry* entry = Find(info.path);
  if (entry == nullptr) return info;
  info.type = entry->directory ? EntryType::kDirectory : EntryType::kFile;
  info.id = FileId{kDevice, entry->inode};
  info.permissions = *Permissions(info.path);
  info.writable = !entry->read_only;
  return info;
}

// The counter runs on between calls, and names already taken are skipped.
NewFile MemoryFileSystem::CreateUnique(std::string_view prefix) {
  if (HasWildcard(prefix)) Raise(Error::kBadFileName);
  std::string name;
  do {
    name = Normalise(std::string(prefix) + std::to_string(next_suffix_++));
  } while (Find(name) != nullptr);
  if (TooLong(name)) Raise(Error::kBadFileName);
  if (!DirectoryExists(std::string(Parent(name)))) Raise(Error::kPathNotFound);
  int handle = 1;
  while (handle <= kMaxHandles && handles_[handle].open) ++handle;
  if (handle > kMaxHandles) Raise(Error::kTooManyFiles);
  // The entry is added after the last check that can raise, so a refused call leaves no empty file
  // behind.
  const Entry& entry = AddNewFile(name);
  handles_[handle] = Handle{true, true, entry.inode, entry.bytes, 0};
  return NewFile{handle, name};
}

void MemoryFileSystem::Rename(std::string_view from, std::string_view to) {
  const std::string source = Normalise(from);
  const std::string target = Normalise(to);
  if (!DirectoryExists(std::string(Parent(target)))) Raise(Error::kPathNotFound);
  if (Find(source) == nullptr)
    Raise(DirectoryExists(std::string(Parent(source))) ? Error::kFileNotFound
                                                       : Error::kPathNotFound);
  // Without this return the file would be found as its own target and erased.
  if (source == target) return;
  if (const Entry* replaced = Find(target)) {
    if (replaced->directory) Raise(Error::kPathFileAccessError);
    entries_.erase(entries_.begin() + (replaced - entries_.data()));
  }
  // Searched again because the erase above may have shifted the entries.
  Find(source)->path = target;
}

// The identity check spares a different file that has since taken the same name.
bool MemoryFileSystem::DeleteIfSame(std::string_view path, const FileId& id) {
  const Entry* entry = Find(Normalise(path));
  if (entry == nullptr || FileId{kDevice, entry->inode} != id) return false;
  entries_.erase(entries_.begin() + (entry - entries_.data()));
  return true;
}

// Without `count` the first match in entry order ends the search; with it, all matches are
// gathered. Either way the result is in upper case, while `first_on_disk` keeps the stored
// spelling.
Text MemoryFileSystem::FindFirstMatch(std::string_view pattern, const SearchSkips& skips,
                                      MatchCount* count) {
  const PathParts parts = SplitPath(pattern);
  if (HasWildcard(parts.directory)) Raise(Error::kBadFileName);
  if (parts.name.rfind('.') == 0) Raise(Error::kBadFileName);  // no name before the extension: ".*"
  const std::string dir = Resolve(parts.directory);
  // A missing folder counts as no match and leaves `count` untouched.
  if (!DirectoryExists(dir)) return {};
  for (const Entry& entry : entries_) {
    if (entry.directory ||
        Parent(entry.path) != (dir == "/" ? std::string_view{} : std::string_view(dir)))
      continue;
    const std::string_view name = SplitPath(entry.path).name;
    // Skips by identity, so a file to be left out is recognised whatever its name.
    if (std::find(skips.files.begin(), skips.files.end(), FileId{kDevice, entry.inode}) !=
        skips.files.end())
      continue;
    if (!skips.hidden_prefix.empty() && BeginsWithFolded(name, skips.hidden_prefix)) continue;
    if (!MatchesWildcard(parts.name, name)) continue;
    if (count == nullptr) return UCase(name);
    // The old value is compared, so the caller must pass `files` as 0 for the first match to be
    // recorded.
    if (count->files++ == 0) count->first_on_disk = Text(name);
    count->matches.push_back({Text(name), entry.modified_ns});
  }
  return count == nullptr || count->files == 0 ? Text() : UCase(count->first_on_disk);
}

}  // namespace tabulon
