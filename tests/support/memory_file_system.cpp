/*
 * Keeps a file tree in memory as a flat list of entries, each joining a full normalised path to a
 * shared node with the bytes, mode, owner and times. Paths are normalised first; then Look walks
 * them part by part and answers an errno, while Find only matches one exact path. Open files hold
 * the node and not the entry, so they go on working after the name is renamed or removed. Folder
 * handles hold just a path, which is looked up again on use. The Add and Set methods arrange the
 * tree without the permission checks the file calls make.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace tabulon {
namespace {

// The nodes all report this one device, so the inode alone tells them apart.
constexpr std::uint64_t kDevice = 1;
constexpr std::size_t kNameMax = 255;  // as on Linux

// "a/b" gives "a", "a" gives "" for the current folder, and "/a" gives "/": the slash is kept
// there, since "" would mean the current folder instead.
std::string_view Parent(std::string_view normalised) {
  const auto slash = normalised.rfind('/');
  if (slash == std::string_view::npos) return {};
  return slash == 0 ? normalised.substr(0, 1) : normalised.substr(0, slash);
}

std::string_view BaseName(std::string_view normalised) {
  const auto slash = normalised.rfind('/');
  return slash == std::string_view::npos ? normalised : normalised.substr(slash + 1);
}

}  // namespace

// Shared by its entry and the files open on it, so it outlives the entry until the last of them
// closes.
struct MemoryFileSystem::Node {
  bool directory = false;
  // Kept apart from `mode`, so that clearing it brings back the write bits the mode had.
  bool read_only = false;
  std::uint64_t inode = 0;
  std::string bytes;
  unsigned mode = 0;
  std::uint32_t uid = 0;
  std::uint32_t gid = 0;
  // No value means that no ACL was set, which the getter answers with ENODATA.
  std::optional<std::string> acl;
  std::optional<std::string> default_acl;
  const File* lock_holder = nullptr;  // the open file that holds the node's lock
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;  // moved on by every change, as the kernel's change time

  // The bytes were written: both times move on.
  void Written() {
    ++modified_ns;
    ++changed_ns;
  }

  FileStat Stat() const {
    FileStat stat;
    stat.kind = directory ? FileKind::kDirectory : FileKind::kFile;
    stat.id = FileId{kDevice, inode};
    // Read-only takes away the three write bits in what is reported: 0644 shows as 0444.
    stat.mode = read_only ? mode & ~0222u : mode;
    stat.uid = uid;
    stat.gid = gid;
    stat.size = static_cast<std::int64_t>(bytes.size());
    stat.modified_ns = modified_ns;
    stat.changed_ns = changed_ns;
    return stat;
  }
};

// One open handle, with its own position over a shared node: two handles on a file read
// independently but see the same bytes. The file system must outlive its handles, since the
// destructor counts down `open_files_` there.
class MemoryFileSystem::MemoryFile : public File {
 public:
  MemoryFile(MemoryFileSystem& owner, std::shared_ptr<Node> node, bool writable)
      : owner_(owner), node_(std::move(node)), writable_(writable) {
    ++owner_.open_files_;
  }
  ~MemoryFile() override {
    // Closing a handle that does not hold the lock leaves another handle's lock in place.
    if (node_->lock_holder == this) node_->lock_holder = nullptr;
    --owner_.open_files_;
  }

  int Read(char* buffer, std::size_t size, std::size_t& got) override {
    got = 0;
    if (node_->directory) return EISDIR;
    // Seek may have put the position past the end. That reads as end of file, and returning here
    // keeps the subtraction below from wrapping round.
    if (position_ >= node_->bytes.size()) return 0;
    got = std::min(size, node_->bytes.size() - position_);
    std::copy_n(node_->bytes.data() + position_, got, buffer);
    position_ += got;
    return 0;
  }
  int Write(std::string_view bytes, std::size_t& written) override {
    written = 0;
    if (!writable_) return EBADF;
    const std::size_t end = position_ + bytes.size();
    // Only bytes beyond the present end count against the capacity. In a file of 10 bytes, 5 bytes
    // written at position 8 end at 13, so the growth is 3; at position 2 they end at 7, the growth
    // is 0, and the write succeeds even when the store is full.
    const std::size_t growth = end > node_->bytes.size() ? end - node_->bytes.size() : 0;
    // A short write: nothing of the line gets through.
    if (growth > 0 && owner_.UsedBytes() + growth > owner_.capacity_) return 0;
    // Makes room before the copy. If the position was past the end, the gap is filled with zero
    // bytes.
    if (end > node_->bytes.size()) node_->bytes.resize(end);
    std::copy(bytes.begin(), bytes.end(),
              node_->bytes.begin() + static_cast<std::ptrdiff_t>(position_));
    position_ = end;
    written = bytes.size();
    node_->Written();
    return 0;
  }
  int Truncate(std::int64_t size) override {
    if (!writable_) return EINVAL;
    // A longer size pads with zero bytes. The position stays where it was, even if it is now past
    // the end.
    node_->bytes.resize(static_cast<std::size_t>(size));
    node_->Written();
    return 0;
  }
  int Seek(std::int64_t offset, int whence, std::int64_t& position) override {
    // An unknown `whence` falls into the last branch here and is refused just below. With 10
    // bytes, SEEK_END and -4 lead to 6, while -11 would lead to -1 and is refused with the
    // position unchanged.
    const std::int64_t base = whence == SEEK_SET   ? 0
                              : whence == SEEK_CUR ? static_cast<std::int64_t>(position_)
                                                   : static_cast<std::int64_t>(node_->bytes.size());
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return EINVAL;
    if (base + offset < 0) return EINVAL;
    position_ = static_cast<std::size_t>(base + offset);
    position = base + offset;
    return 0;
  }
  int Sync() override { return 0; }
  int StartWriteback(std::int64_t, std::int64_t) override { return 0; }
  int Stat(FileStat& stat) override {
    stat = node_->Stat();
    return 0;
  }
  int ChangeMode(unsigned mode) override {
    // User 0 passes; anyone else must own the file.
    if (owner_.user_ != 0 && node_->uid != owner_.user_) return EPERM;
    node_->mode = mode & 07777;
    // Only the change time moves, because the bytes stay the same.
    ++node_->changed_ns;
    return 0;
  }
  int ChangeOwner(std::int64_t uid, std::int64_t gid) override {
    // An id of -1 leaves that id alone. Naming the uid the file already has is no change, so the
    // owner may pass its own.
    const bool owner_change = uid != -1 && static_cast<std::uint32_t>(uid) != node_->uid;
    const auto member = [&](std::int64_t group) {
      // The user's number also counts as a group of its own, in line with NewNode, which sets both
      // ids to `user_`.
      return group == -1 || group == owner_.user_ || group == node_->gid ||
             std::find(owner_.groups_.begin(), owner_.groups_.end(), group) != owner_.groups_.end();
    };
    // As on Linux: only root gives a file away; the owner may give it a group of its own.
    if (owner_.user_ != 0 && (owner_change || node_->uid != owner_.user_ || !member(gid)))
      return EPERM;
    if (uid != -1) node_->uid = static_cast<std::uint32_t>(uid);
    if (gid != -1) node_->gid = static_cast<std::uint32_t>(gid);
    ++node_->changed_ns;
    return 0;
  }
  int GetAccessAcl(std::string& acl) override {
    if (!node_->acl) return ENODATA;
    acl = *node_->acl;
    return 0;
  }
  int SetAccessAcl(std::string_view acl) override {
    if (owner_.user_ != 0 && node_->uid != owner_.user_) return EPERM;
    node_->acl = std::string(acl);
    return 0;
  }
  int ClearNonBlocking() override { return 0; }
  int TryLock() override {
    // Does not wait: a lock held by another handle answers EWOULDBLOCK, while the holder may lock
    // again. The lock sits on the node, so it stays with the file through a rename.
    if (node_->lock_holder != nullptr && node_->lock_holder != this) return EWOULDBLOCK;
    node_->lock_holder = this;
    return 0;
  }

 private:
  MemoryFileSystem& owner_;
  std::shared_ptr<Node> node_;
  bool writable_;
  std::size_t position_ = 0;
};

namespace {

class MemoryFolder : public Folder {
 public:
  explicit MemoryFolder(std::string path) : path(std::move(path)) {}
  std::string path;  // normalised; "" for the current one
};

}  // namespace

// NewNode uses `next_inode_` and `user_`, so these must be initialised before `root_`. The top
// folder has no entry in the list; only Look leads to it.
MemoryFileSystem::MemoryFileSystem() : root_(NewNode(true, 0777)) {}
MemoryFileSystem::~MemoryFileSystem() = default;

std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::NewNode(bool directory, unsigned mode) {
  auto node = std::make_shared<Node>();
  node->directory = directory;
  // Numbers only go up, so a file removed and made again under the same name has a new identity.
  node->inode = next_inode_++;
  node->mode = mode & 07777;
  node->uid = user_;
  node->gid = user_;
  return node;
}

// Drops empty parts and ".": "./a//b/" becomes "a/b", "/./a" becomes "/a", and both "" and "."
// become "". A ".." is kept as an ordinary name and does not climb.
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

// The pointer leads into `entries_`, so it must not be used after an entry is added or erased.
const MemoryFileSystem::Entry* MemoryFileSystem::Find(const std::string& normalised) const {
  for (const Entry& entry : entries_)
    if (entry.path == normalised) return &entry;
  return nullptr;
}

MemoryFileSystem::Entry* MemoryFileSystem::Find(const std::string& normalised) {
  // as_const picks the const overload; without it this method would call itself without end.
  return const_cast<Entry*>(std::as_const(*this).Find(normalised));
}

// For "a/b/c" this finds "a", then "a/b", then the whole path. A missing step gives ENOENT, and a
// file in the middle gives ENOTDIR. Since AddFile makes no folders, a file added below a folder
// that has no entry is not reachable from here.
int MemoryFileSystem::Look(const std::string& normalised, std::shared_ptr<Node>& found) const {
  if (normalised.empty() || normalised == "/") {
    found = root_;
    return 0;
  }
  std::size_t start = normalised.front() == '/' ? 1 : 0;
  while (true) {
    std::size_t end = normalised.find('/', start);
    const bool last = end == std::string::npos;
    if (last) end = normalised.size();
    // Checked before the search, so an overlong name gives ENAMETOOLONG and not ENOENT, which
    // CreateExclusiveAt would take as leave to create it.
    if (end - start > kNameMax) return ENAMETOOLONG;
    const Entry* entry = Find(normalised.substr(0, end));
    if (entry == nullptr) return ENOENT;
    if (last) {
      found = entry->node;
      return 0;
    }
    if (!entry->node->directory) return ENOTDIR;
    start = end + 1;
  }
}

// Counts the files that have a name; one removed but still open no longer takes up room.
std::size_t MemoryFileSystem::UsedBytes() const {
  std::size_t used = 0;
  for (const Entry& entry : entries_) used += entry.node->bytes.size();
  return used;
}

void MemoryFileSystem::AddDirectory(std::string_view path) {
  entries_.push_back(Entry{Normalise(path), NewNode(true, 0777 & ~umask_)});
}

// A rewritten file keeps its inode, mode and owner, and handles already open on it see the new
// bytes. The capacity is not consulted, so the store can be set up fuller than Write would allow.
void MemoryFileSystem::AddFile(std::string_view path, std::string_view bytes) {
  if (Entry* existing = Find(Normalise(path)); existing != nullptr && !existing->node->directory) {
    existing->node->bytes = bytes;  // rewritten in place, as a file written again
    existing->node->Written();
    return;
  }
  entries_.push_back(Entry{Normalise(path), NewNode(false, 0666 & ~umask_)});
  entries_.back().node->bytes = bytes;
}

// A path without an entry is passed over silently, here and in the setters below.
void MemoryFileSystem::SetReadOnly(std::string_view path, bool read_only) {
  if (Entry* entry = Find(Normalise(path))) entry->node->read_only = read_only;
}

void MemoryFileSystem::SetOwner(std::string_view path, std::uint32_t uid, std::uint32_t gid) {
  if (Entry* entry = Find(Normalise(path))) {
    entry->node->uid = uid;
    entry->node->gid = gid;
  }
}

void MemoryFileSystem::SetModified(std::string_view path, std::int64_t modified_ns) {
  if (Entry* entry = Find(Normalise(path))) {
    entry->node->modified_ns = modified_ns;
    // Setting the modification time is itself a change to the file, so the change time moves on by
    // one.
    ++entry->node->changed_ns;
  }
}

void MemoryFileSystem::SetMode(std::string_view path, unsigned mode) {
  if (Entry* entry = Find(Normalise(path))) entry->node->mode = mode & 07777;
}

void MemoryFileSystem::SetAcl(std::string_view path, std::string_view acl) {
  if (Entry* entry = Find(Normalise(path))) entry->node->acl = std::string(acl);
}

void MemoryFileSystem::SetDefaultAcl(std::string_view path, std::string_view acl) {
  std::shared_ptr<Node> node;
  // Look instead of Find, so that the top folder can be given a default ACL too.
  if (Look(Normalise(path), node) == 0) node->default_acl = std::string(acl);
}

std::optional<std::string> MemoryFileSystem::Contents(std::string_view path) const {
  const Entry* entry = Find(Normalise(path));
  if (entry == nullptr || entry->node->directory) return std::nullopt;
  return entry->node->bytes;
}

std::optional<unsigned> MemoryFileSystem::Permissions(std::string_view path) const {
  const std::optional<FileStat> stat = StatOf(path);
  if (!stat) return std::nullopt;
  // Taken from Stat, so the read-only flag shows: 0644 reads as 0444. The setuid, setgid and
  // sticky bits are masked off.
  return stat->mode & 0777;
}

std::optional<FileStat> MemoryFileSystem::StatOf(std::string_view path) const {
  const Entry* entry = Find(Normalise(path));
  if (entry == nullptr) return std::nullopt;
  return entry->node->Stat();
}

std::optional<std::string> MemoryFileSystem::AclOf(std::string_view path) const {
  const Entry* entry = Find(Normalise(path));
  if (entry == nullptr) return std::nullopt;
  return entry->node->acl;
}

std::vector<std::string> MemoryFileSystem::Names() const {
  std::vector<std::string> names;
  for (const Entry& entry : entries_) names.push_back(entry.path);
  return names;
}

int MemoryFileSystem::OpenHandles() const { return open_files_; }

int MemoryFileSystem::Stat(std::string_view path, FileStat& stat) {
  std::shared_ptr<Node> node;
  if (const int error = Look(Normalise(path), node); error != 0) return error;
  stat = node->Stat();
  return 0;
}

// The tree has no links, so there is nothing to treat differently.
int MemoryFileSystem::LinkStat(std::string_view path, FileStat& stat) { return Stat(path, stat); }

int MemoryFileSystem::ListFolder(std::string_view path, std::vector<std::string>& names) {
  names.clear();
  const std::string folder = Normalise(path);
  std::shared_ptr<Node> node;
  if (const int error = Look(folder, node); error != 0) return error;
  if (!node->directory) return ENOTDIR;
  // Listing "a" takes "a/b" but not "a/b/c", whose parent is "a/b". Names come in the order of
  // `entries_`, where a renamed file keeps its old place.
  for (const Entry& entry : entries_)
    if (Parent(entry.path) == folder) names.emplace_back(BaseName(entry.path));
  return 0;
}

int MemoryFileSystem::OpenFolder(std::string_view path, std::unique_ptr<Folder>& folder) {
  const std::string normalised = Normalise(path);
  std::shared_ptr<Node> node;
  if (const int error = Look(normalised, node); error != 0) return error;
  if (!node->directory) return ENOTDIR;
  folder = std::make_unique<MemoryFolder>(normalised);
  return 0;
}

int MemoryFileSystem::Open(const std::string& normalised, std::unique_ptr<File>& file) {
  std::shared_ptr<Node> node;
  if (const int error = Look(normalised, node); error != 0) return error;
  // Tested after the lookup, so a missing file gives ENOENT even when the handles have run out.
  if (open_files_ >= kMaxHandles) return EMFILE;
  // A directory opens as well; it is Read that answers EISDIR. The handle cannot write.
  file = std::make_unique<MemoryFile>(*this, node, false);
  return 0;
}

int MemoryFileSystem::OpenForReading(std::string_view path, std::unique_ptr<File>& file) {
  return Open(Normalise(path), file);
}

std::string MemoryFileSystem::Join(Folder& folder, std::string_view name) {
  // The cast holds only for folders that this class's OpenFolder made.
  const std::string& base = static_cast<MemoryFolder&>(folder).path;
  if (name == ".") return base;
  // Without the test for an empty base, "x" in the current folder would become the absolute "/x".
  return Normalise(base.empty() ? std::string(name) : base + "/" + std::string(name));
}

int MemoryFileSystem::StatAt(Folder& folder, std::string_view name, FileStat& stat) {
  return Stat(Join(folder, name), stat);
}

int MemoryFileSystem::OpenForReadingAt(Folder& folder, std::string_view name,
                                       std::unique_ptr<File>& file) {
  return Open(Join(folder, name), file);
}

int MemoryFileSystem::WriteAccessAt(Folder& folder, std::string_view name) {
  std::shared_ptr<Node> node;
  if (const int error = Look(Join(folder, name), node); error != 0) return error;
  // Only the read-only flag decides; mode and owner are not consulted.
  return node->read_only ? EACCES : 0;
}

int MemoryFileSystem::CreateExclusiveAt(Folder& folder, std::string_view name, unsigned mode,
                                        std::unique_ptr<File>& file) {
  const std::string path = Join(folder, name);
  std::shared_ptr<Node> node;
  const int error = Look(path, node);
  if (error == 0) return EEXIST;
  if (error != ENOENT) return error;
  std::shared_ptr<Node> parent;
  // ENOENT above may mean the name itself or a folder over it. Looking up the parent tells the two
  // apart, so no file is made in a folder that does not exist.
  if (const int missing = Look(std::string(Parent(path)), parent); missing != 0) return missing;
  if (open_files_ >= kMaxHandles) return EMFILE;
  // `parent` shares its node, so it stays valid if the list moves as it grows.
  entries_.push_back(Entry{path, NewNode(false, mode & ~umask_)});
  // As on Linux: in a folder with the setgid bit a new file takes the folder's group.
  if ((parent->mode & 02000) != 0) entries_.back().node->gid = parent->gid;
  file = std::make_unique<MemoryFile>(*this, entries_.back().node, true);
  return 0;
}

int MemoryFileSystem::RenameAt(Folder& folder, std::string_view from, std::string_view to) {
  const std::string source = Join(folder, from);
  const std::string target = Join(folder, to);
  std::shared_ptr<Node> node;
  if (const int error = Look(source, node); error != 0) return error;
  // Must come before the target is dealt with: a file renamed to itself would otherwise have its
  // only entry erased.
  if (source == target) return 0;
  std::shared_ptr<Node> replaced;
  const int error = Look(target, replaced);
  if (error == 0) {
    if (replaced->directory) return EISDIR;
    // The distance from data() turns Find's pointer into the iterator that erase needs. Handles
    // open on the replaced file keep its node.
    entries_.erase(entries_.begin() + (Find(target) - entries_.data()));
  } else if (error != ENOENT) {
    return error;
  }
  // Looked up only now, because the erase may have shifted the source's entry.
  Find(source)->path = target;
  return 0;
}

int MemoryFileSystem::UnlinkAt(Folder& folder, std::string_view name) {
  const std::string path = Join(folder, name);
  std::shared_ptr<Node> node;
  if (const int error = Look(path, node); error != 0) return error;
  if (node->directory) return EISDIR;
  // Only the name goes; files still open keep the node and its bytes.
  entries_.erase(entries_.begin() + (Find(path) - entries_.data()));
  return 0;
}

int MemoryFileSystem::ListFolderAt(Folder& folder, std::vector<std::string>& names) {
  return ListFolder(static_cast<MemoryFolder&>(folder).path, names);
}

int MemoryFileSystem::GetDefaultAclAt(Folder& folder, std::string& acl) {
  std::shared_ptr<Node> node;
  if (const int error = Look(static_cast<MemoryFolder&>(folder).path, node); error != 0)
    return error;
  // Without a default ACL `acl` is left untouched.
  if (!node->default_acl) return ENODATA;
  acl = *node->default_acl;
  return 0;
}

int MemoryFileSystem::UserName(std::uint32_t uid, std::string& name) {
  const auto found = user_names_.find(uid);
  // An id with no name on record gives ENOENT and leaves `name` as it was; GroupName does the
  // same.
  if (found == user_names_.end()) return ENOENT;
  name = found->second;
  return 0;
}

int MemoryFileSystem::GroupName(std::uint32_t gid, std::string& name) {
  const auto found = group_names_.find(gid);
  if (found == group_names_.end()) return ENOENT;
  name = found->second;
  return 0;
}

}  // namespace tabulon
