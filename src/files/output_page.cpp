#include "files/output_page.h"

#include <algorithm>
#include <cstring>

#include "common/failure.h"
#include "platform/break_hold.h"
#include "platform/posix_keyboard.h"
#include "platform/wildcard.h"

namespace tabulon {

void OutputPage::Check(std::string_view path, std::initializer_list<std::string_view> inputs) {
  if (path.empty()) Raise(Error::kBadFileNameOrNumber);
  // The name stands for one file; never what merely matches a pattern.
  if (HasWildcard(path)) Raise(Error::kBadFileName);
  old_ = files_.Inspect(path);
  folder_ = Text(SplitPath(old_.path).directory);
  name_ = Text(SplitPath(path).name);
  // "site/", "site/." and "site/.." name a folder, whether or not it exists.
  if (name_.empty() || name_ == "." || name_ == "..") Raise(Error::kPathFileAccessError);
  if (old_.type == EntryType::kMissing) return;
  // Writing through a link would put the page where the link points; a device or a
  // FIFO is no page to replace.
  if (old_.type != EntryType::kFile) Raise(Error::kPathFileAccessError);
  for (const std::string_view input : inputs)
    if (files_.Identify(input) == old_.id) Raise(Error::kFileAlreadyOpen);
  if (!old_.writable) Raise(Error::kPathFileAccessError);
}

void OutputPage::Open() {
  if (made_) return;
  Text prefix = folder_;
  prefix += '.';
  prefix += name_;
  prefix += '.';
  new_ = files_.CreateUnique(prefix);
  made_ = true;
  new_id_ = files_.Identity(new_.handle);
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
  const std::string_view bytes(buffer_.get(), held_);
  held_ = 0;
  try {
    files_.Write(new_.handle, bytes);
  } catch (const Failure& failure) {
    write_failed_ = true;
    if (failure.error() == Error::kDiskFull)
      new_.handle = 0;  // a short write has closed the handle
    throw;
  }
}

void OutputPage::Complete() {
  Open();
  WriteBuffer();
  {
    // The commit point: a break that comes from here on waits for the rename, so the run
    // either keeps the old page and ends as a break, or puts the new one in place and
    // completes.
    const BreakHold hold;
    files_.SetPermissions(new_.handle, old_.type == EntryType::kFile ? old_.permissions
                                                                     : files_.NewFilePermissions());
    files_.Sync(new_.handle);
    // The new page must still be the file this run made: one deleted or replaced behind
    // the run's back has lost its lines (76 when its folder went with it).
    const EntryInfo now = files_.Inspect(new_.path);
    if (now.type != EntryType::kFile || now.id != new_id_) Raise(Error::kFileNotFound);
    if (!hold.BreakCame()) {
      Text target = folder_;
      target += name_;
      files_.Rename(new_.path, target);
      completed_ = true;
    }
  }
  // The hold has gone: a signal it held is the pending break now.
  if (!completed_) throw BreakRequest(PendingSignal());
  files_.Close(new_.handle);
  new_.handle = 0;
  if (old_.type == EntryType::kFile && SplitPath(old_.path).name != name_)
    files_.DeleteIfSame(old_.path, old_.id);
}

void OutputPage::Discard() noexcept {
  held_ = 0;
  if (!made_ || completed_) return;
  made_ = false;
  try {
    files_.Close(new_.handle);
    new_.handle = 0;
    files_.DeleteIfSame(new_.path, new_id_);
  } catch (...) {
    // Nothing more can be done: the folder refuses the removal.
  }
}

SearchSkips OutputPage::Skips() const {
  SearchSkips skips;
  if (old_.type == EntryType::kFile) skips.files.push_back(old_.id);
  if (made_) skips.files.push_back(new_id_);
  if (!name_.empty()) skips.hidden_prefix = "." + name_ + ".";
  return skips;
}

}  // namespace tabulon
