#include "files/output_page.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>

#include "common/failure.h"
#include "files/file_errors.h"
#include "files/file_names.h"
#include "files/leftover_pages.h"
#include "files/page_owner.h"
#include "files/stop_on_break.h"

namespace tabulon {
namespace {

constexpr unsigned kTemporaryMode = 0600;  // no other account reads the page before it is done
constexpr unsigned kNewPageMode = 0666;    // what a file made in the folder is asked for
constexpr unsigned kStickyBit = 01000;

// True for what a file system says when it keeps no ACLs or will not take this one.
bool AclNotKept(int error) { return error == EOPNOTSUPP || error == ENOTSUP || error == EPERM; }

// True for what a file system says of an ACL that is not there to be read.
bool NoAcl(int error) { return error == ENODATA || error == EOPNOTSUPP || error == ENOTSUP; }

}  // namespace

OutputPage::OutputPage(FileSystem& files, BreakSignals& breaks, std::size_t buffer_size)
    : files_(files), breaks_(breaks), capacity_(buffer_size), generator_(std::random_device{}()) {}
OutputPage::~OutputPage() { Discard(); }

void OutputPage::Fail(int error, Access access) {
  RaiseErrno(files_, error, access, path_, OnDisk());
}

Text OutputPage::OnDisk() const { return folder_ + (old_name_.empty() ? name_ : old_name_); }

void OutputPage::Refuse(Error error, std::string why) const {
  throw Failure(error, path_).Found(OnDisk()).Note(std::move(why));
}

void OutputPage::Check(std::string_view path, std::initializer_list<std::string_view> inputs) {
  path_ = Text(path);
  if (path.empty()) Raise(Error::kBadFileNameOrNumber, path);
  // The name stands for one file; never what merely matches a pattern.
  if (BadName(path)) Raise(Error::kBadFileName, path);
  const std::string on_disk = ResolvePath(files_, path);
  // A path that ends in "/" is all folder.
  folder_ = Text(SplitPath(on_disk).directory);
  name_ = Text(SplitPath(path).name);
  if (!DirectoryExists(files_, folder_))
    RaiseErrno(files_, ENOENT, Access::kOpenForWriting, path, on_disk);
  // "site/", "site/." and "site/.." name a folder, whether or not it exists.
  if (name_.empty() || name_ == "." || name_ == "..")
    Refuse(Error::kPathFileAccessError, "it names a folder, not a page");
  if (const int error = files_.OpenFolder(folder_, folder_handle_); error != 0)
    Fail(error, Access::kOpenForWriting);
  old_name_ = Text(SplitPath(on_disk).name);
  FileStat old;
  if (const int error = files_.StatAt(*folder_handle_, old_name_, old); error != 0) {
    if (error != ENOENT) Fail(error, Access::kOpenForWriting);
    ReadDefaultAcl();
    return;
  }
  // Writing through a link would put the page where the link points; a device or a
  // FIFO is no page to replace.
  if (old.kind == FileKind::kLink)
    Refuse(Error::kPathFileAccessError, "a symbolic link, which the page never replaces");
  if (old.kind == FileKind::kDirectory) Refuse(Error::kPathFileAccessError, "a folder, not a page");
  if (old.kind != FileKind::kFile)
    Refuse(Error::kPathFileAccessError, "a device, a FIFO or a socket, not a page");
  for (const std::string_view input : inputs)
    if (IdentifyFile(files_, input) == old.id)
      Refuse(Error::kFileAlreadyOpen, "the page is one of the run's inputs");
  // In a shared folder with the sticky bit, another account's file is not this run's
  // page, whatever its name.
  FileStat folder;
  if (const int error = files_.StatAt(*folder_handle_, ".", folder); error != 0)
    Fail(error, Access::kOpenForWriting);
  if ((folder.mode & kStickyBit) != 0 && old.uid != files_.UserId())
    Refuse(Error::kPathFileAccessError,
           "another user's file, in a folder where only its owner may replace it");
  if (const int error = files_.WriteAccessAt(*folder_handle_, old_name_); error != 0)
    throw Failure(ErrorOf(error, Access::kOpenForWriting), path_)
        .Found(OnDisk())
        .SaidBySystem(error);
  // A page that would change hands, or lose its group to the run's, locks out whoever
  // reads it: refused here, before anything is read or made.
  try {
    CheckOwnerCanBeKept(files_, old, folder, path, folder_);
  } catch (Failure& failure) {
    throw failure.Found(OnDisk());
  }
  old_ = old;
  ReadOldAcl();
}

void OutputPage::ReadOldAcl() {
  // The old page's access ACL, when it has one, is taken over by the new page; one that
  // cannot be read would be lost without a word.
  std::unique_ptr<File> reading;
  if (const int error = files_.OpenForReadingAt(*folder_handle_, old_name_, reading); error != 0)
    Fail(error, Access::kOpenForReading);
  std::string acl;
  const int error = reading->GetAccessAcl(acl);
  if (error == 0) {
    old_acl_ = std::move(acl);
  } else if (!NoAcl(error)) {
    Fail(error, Access::kRead);
  }
}

void OutputPage::ReadDefaultAcl() {
  std::string acl;
  const int error = files_.GetDefaultAclAt(*folder_handle_, acl);
  if (NoAcl(error)) return;
  if (error != 0) Fail(error, Access::kRead);
  inherited_ = InheritAcl(acl, kNewPageMode);
  // The kernel keeps only well-formed ACLs: one that is not is a fault of the device.
  if (!inherited_) Fail(EIO, Access::kRead);
}

void OutputPage::Open() {
  if (!new_name_.empty()) return;
  constexpr int kTries = 100;
  const Text prefix = TemporaryPrefix(name_);
  // A folder this run may search and write but not list keeps what dead runs left.
  if (const int error = RemoveLeftoverPages(files_, *folder_handle_, prefix);
      error != 0 && error != EACCES)
    Fail(error, Access::kSearch);
  for (int attempt = 0;; ++attempt) {
    Text name = prefix + UniqueSuffix(generator_);
    // Exclusive: an entry of that name, a dangling link included, makes it fail.
    const int error = files_.CreateExclusiveAt(*folder_handle_, name, kTemporaryMode, new_);
    if (error == EEXIST && attempt < kTries) continue;
    // What refuses a new file in it is the folder.
    if (error == EACCES || error == EPERM)
      throw Failure(ErrorOf(error, Access::kOpenForWriting), path_)
          .Found(FolderShown(files_, folder_))
          .SaidBySystem(error)
          .Note("this folder may not be written, so " + OnDisk() + " cannot be made in it");
    if (error != 0) Fail(error, Access::kOpenForWriting);
    new_name_ = std::move(name);
    if (HoldNewPage()) return;
    // Another run removing leftovers took it: that run removes it; this one makes another.
    new_.reset();
    new_name_.clear();
    if (attempt == kTries) Fail(EEXIST, Access::kOpenForWriting);
  }
}

bool OutputPage::HoldNewPage() {
  int error = new_->TryLock();
  if (error == EWOULDBLOCK) return false;
  FileStat stat;
  if (error == 0) error = new_->Stat(stat);
  if (error != 0) {
    // Made a moment ago under a name no other entry had: it is this run's file.
    new_.reset();
    files_.UnlinkAt(*folder_handle_, new_name_);
    new_name_.clear();
    Fail(error, Access::kOpenForWriting);
  }
  new_id_ = stat.id;
  // Between the creation and the lock, a run removing leftovers may have taken it away.
  FileStat now;
  error = files_.StatAt(*folder_handle_, new_name_, now);
  if (error == ENOENT || (error == 0 && now.id != new_id_)) return false;
  if (error != 0) Fail(error, Access::kOpenForWriting);
  return true;
}

void OutputPage::Write(std::string_view line) {
  if (!buffer_) buffer_ = std::make_unique<char[]>(capacity_);
  // A line that does not fit fills the buffer to its end and goes on in the next one,
  // so that every write but the last is of a full buffer.
  while (!line.empty()) {
    const std::size_t part = std::min(line.size(), capacity_ - held_);
    std::memcpy(buffer_.get() + held_, line.data(), part);
    held_ += part;
    line.remove_prefix(part);
    if (held_ == capacity_) WriteBuffer();
  }
}

void OutputPage::WriteBuffer() {
  if (held_ == 0) return;
  if (!new_) Raise(Error::kBadFileNameOrNumber, path_);
  const std::string_view bytes(buffer_.get(), held_);
  held_ = 0;
  std::size_t written = 0;
  int error = 0;
  do {
    StopOnBreak(breaks_);
    error = new_->Write(bytes, written);
  } while (error == EINTR);
  written_ += static_cast<std::int64_t>(written);
  // A write cut short by a break signal ends the run as the break does.
  if (error == 0 && written < bytes.size()) StopOnBreak(breaks_);
  if (error == 0 && written == bytes.size()) {
    StartWriteback();
    return;
  }
  // A short write means the disk is full.
  if (error == 0) error = ENOSPC;
  if (ErrorOf(error, Access::kWrite) == Error::kDiskFull) {
    // Take back what part of the block got through; the page is removed in any case.
    if (new_->Truncate(written_ - static_cast<std::int64_t>(written)) != 0) {
      // Nothing more can be done for the page; the disk-full error still stands.
    }
    new_.reset();
  }
  Fail(error, Access::kWrite);
}

// The disk is given the page every few MiB as it is written, without waiting, so that
// the flush before the rename waits only for the last of it: on a 100 MB page that
// flush went from about 30 ms to 2 ms. The start is only a request: where it fails, the
// flush that follows meets any fault of the disk and fails the page.
void OutputPage::StartWriteback() {
  if (written_ - written_back_ < kWritebackStep) return;
  if (new_->StartWriteback(written_back_, written_ - written_back_) != 0) {
    // Nothing to do: the flush reports the disk's faults.
  }
  written_back_ = written_;
}

void OutputPage::TakeOldAttributes() {
  std::optional<std::string> acl = old_acl_;
  unsigned mode = 0;
  if (old_) {
    // The owner and group first (a change of owner clears the mode's special bits). The
    // check has made sure the run may; a root run without the right to is refused here.
    if (const int error = new_->ChangeOwner(old_->uid, old_->gid); error != 0)
      Fail(error, Access::kWrite);
    mode = old_->mode & 0777;
  } else if (inherited_) {
    acl = inherited_->access_acl;
    mode = inherited_->mode;
  } else {
    mode = kNewPageMode & ~files_.Umask();
  }
  if (acl) {
    const int error = new_->SetAccessAcl(*acl);
    if (error != 0 && !AclNotKept(error)) Fail(error, Access::kWrite);
  }
  // The mode last: with an ACL, its group bits are the ACL's mask.
  if (const int error = new_->ChangeMode(mode); error != 0) Fail(error, Access::kWrite);
}

void OutputPage::CheckStillOurs() {
  // The new page must still be the file this run made: one deleted or replaced behind
  // the run's back has lost its lines.
  FileStat now;
  const int error = files_.StatAt(*folder_handle_, new_name_, now);
  if (error != 0 && error != ENOENT) Fail(error, Access::kOpenForWriting);
  if (error != 0 || now.kind != FileKind::kFile || now.id != new_id_)
    throw Failure(ErrorOf(ENOENT, Access::kWrite, DirectoryExists(files_, folder_)), path_)
        .Found(OnDisk())
        .Note("the new page was removed or replaced while it was written");
}

std::vector<PageWarning> OutputPage::Complete() {
  Open();
  WriteBuffer();
  if (!new_) Raise(Error::kBadFileNameOrNumber, path_);
  {
    // The commit point: a break that comes from here on waits for the rename, so the run
    // either keeps the old page and ends as a break, or puts the new one in place and
    // completes.
    const BreakHold hold(breaks_);
    TakeOldAttributes();
    // EINVAL: a file that has nothing to be flushed to.
    if (const int error = new_->Sync(); error != 0 && error != EINVAL) Fail(error, Access::kWrite);
    CheckStillOurs();
    // The commit: once the rename has succeeded the new page is in place and the run's
    // work is done; nothing after it undoes the page.
    if (breaks_.Pending() == 0) {
      if (const int error = files_.RenameAt(*folder_handle_, new_name_, name_); error != 0)
        Fail(error, Access::kOpenForWriting);
      completed_ = true;
    }
  }
  // The hold has gone: a signal it held is the pending break now.
  if (!completed_) throw BreakRequest(breaks_.Pending());
  new_.reset();
  std::vector<PageWarning> warnings;
  // The rename is kept through a power cut only once the folder is on the disk. EBADF
  // and EINVAL: a folder that cannot be flushed (opened as a path only).
  if (const int error = files_.SyncFolder(*folder_handle_);
      error != 0 && error != EBADF && error != EINVAL)
    warnings.push_back({PageWarning::Kind::kFolderNotOnDisk, folder_.empty() ? Text(".") : folder_,
                        ErrorOf(error, Access::kWrite)});
  if (old_ && old_name_ != name_) {
    FileStat now;
    if (files_.StatAt(*folder_handle_, old_name_, now) == 0 && now.id == old_->id) {
      if (const int error = files_.UnlinkAt(*folder_handle_, old_name_);
          error != 0 && error != ENOENT)
        warnings.push_back({PageWarning::Kind::kOldPageKept, folder_ + old_name_,
                            ErrorOf(error, Access::kDelete)});
    }
  }
  return warnings;
}

void OutputPage::Discard() noexcept {
  held_ = 0;
  if (new_name_.empty() || completed_) return;
  try {
    // Removed while its lock is held, so that no other run takes it for a dead run's.
    FileStat now;
    if (files_.StatAt(*folder_handle_, new_name_, now) == 0 && now.id == new_id_)
      files_.UnlinkAt(*folder_handle_, new_name_);
  } catch (...) {
    // Nothing more can be done: the folder refuses the removal.
  }
  new_.reset();
  new_name_.clear();
}

SearchSkips OutputPage::Skips() const {
  SearchSkips skips;
  if (old_) skips.files.push_back(old_->id);
  if (!new_name_.empty()) skips.files.push_back(new_id_);
  if (!name_.empty()) skips.hidden_prefix = TemporaryPrefix(name_);
  return skips;
}

}  // namespace tabulon
