// The output page of one run: the old page checked before anything changes, the new
// page written aside in a hidden file of its folder, and one rename that puts it in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "files/file_errors.h"
#include "files/hidden_page_name.h"
#include "files/inherited_acl.h"
#include "files/nodelist_search.h"
#include "platform/break_signals.h"
#include "platform/file_system.h"

namespace tabulon {

// The page's lines are gathered in a buffer of this size and written a full buffer at
// a time, so a page of any length costs a write for every 256 KiB.
inline constexpr std::size_t kPageBufferSize = 256 * 1024;
// How much of the page is written between two starts of its writeback to the disk.
inline constexpr std::int64_t kWritebackStep = 8 * 1024 * 1024;

// What went wrong after the page was put in place, which does not undo it: the file
// it concerns and the error the system's answer maps to.
struct PageWarning {
  enum class Kind { kFolderNotOnDisk, kOldPageKept };
  Kind kind;
  Text path;
  Error error;
};

// Owns the new page's file from its creation to the rename. Until the rename the old
// page and every other file are as they were; a page that is not completed, whatever
// ends the run, is removed when the OutputPage goes (or at Discard). Every operation
// after the check is made relative to the page's folder as it was opened then, so a
// folder moved or swapped during the run changes nothing outside it.
class OutputPage {
 public:
  // `buffer_size` is kPageBufferSize but for tests of the buffer's edges.
  OutputPage(FileSystem& files, BreakSignals& breaks, std::size_t buffer_size = kPageBufferSize);
  ~OutputPage();
  OutputPage(const OutputPage&) = delete;
  OutputPage& operator=(const OutputPage&) = delete;

  // The checks on `path` (the effective output name), in this order: empty -> 52, a
  // wildcard -> 64, its folder missing -> 76; the old page is the exact name, else the
  // first name in the folder equal to it with ASCII letters folded; an old page that is
  // a link, a directory, a device, a FIFO or a socket -> 75; one that is the same file
  // as one of `inputs` -> 55; in a folder with the sticky bit, one owned by another
  // user -> 75; one on a read-only file system -> 70; one this process may not write
  // -> 75; one whose owner or group the new page cannot be given -> 75. The old page's
  // access ACL, or where there is no old page the folder's default ACL, that cannot be
  // read (for any cause but its absence) fails with the system's error. Changes
  // nothing. Failures name the page as found on disk (a case variant by its own name)
  // and say why it is refused.
  void Check(std::string_view path, std::initializer_list<std::string_view> inputs);
  // After Check, on the first call: removes the hidden new pages that dead runs of this
  // page left, then makes the new page's file, TemporaryPrefix + a unique suffix in the
  // page's folder, with mode 0600, and holds its lock; it stays open until the page is
  // completed.
  void Open();
  // Adds a finished line (its CR LF included) to the page's buffer; each time the
  // buffer fills, it is written with one write. A break that has come, before the write
  // or while it waits, ends the run; a write cut short by another signal is made again.
  void Write(std::string_view line);
  // Writes what the buffer holds; then the new page takes the old page's permission
  // bits, owner, group and access ACL (a new page: what the folder's default ACL gives
  // a file made with 0666, else 0666 less the umask), goes to the disk, and is renamed
  // onto the page's name as
  // configured; then the folder goes to the disk and an old page found under another
  // case is removed. The break signals are held from the first of these steps to the
  // rename: one that came by then throws a BreakRequest instead of the rename. What
  // fails after the rename does not undo the page: it comes back as warnings.
  std::vector<PageWarning> Complete();
  // Drops what the buffer holds and removes the new page's file unless the page was
  // completed. Never throws.
  void Discard() noexcept;

  // What the nodelist search must pass over: the old page, the new one, and the
  // hidden new pages of any run that writes this page.
  SearchSkips Skips() const;
  // True once the new page has been renamed into place: the run is then complete,
  // whatever signal comes after.
  bool completed() const { return completed_; }
  // After Check: the page's path as found on disk, its folder and the old page's
  // name when there is one under another case.
  Text OnDisk() const;
  // True when `id` is the old page.
  bool IsOldPage(const FileId& id) const { return old_ && old_->id == id; }

 private:
  // The access ACL of the old page, or what a new page gets from the folder's default ACL.
  void ReadOldAcl();
  void ReadDefaultAcl();
  // Locks the file just made as `new_name_`; false when a run removing leftovers holds it
  // or has removed it already.
  bool HoldNewPage();
  // Writes what the buffer holds with one write.
  void WriteBuffer();
  // Starts putting on the disk what was written since the last start, once that is
  // kWritebackStep or more.
  void StartWriteback();
  // Gives the finished new page the old page's mode, owner, group and ACL, or a new
  // page what a file made in its folder gets.
  void TakeOldAttributes();
  // The new page as it must be: still the file this run made, in place for the rename.
  void CheckStillOurs();
  // Raises the error of `error`, naming the page.
  [[noreturn]] void Fail(int error, Access access);
  // Raises `error`, naming the page as found, with why it is refused.
  [[noreturn]] void Refuse(Error error, std::string why) const;

  FileSystem& files_;
  BreakSignals& breaks_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;  // made at the first line
  std::size_t held_ = 0;            // bytes in the buffer not yet written
  Text path_;                       // the page's path as configured: what failures name
  Text folder_;  // the page's folder as found, with its "/" ("" for the current one)
  Text name_;    // the page's name as configured
  std::unique_ptr<Folder> folder_handle_;
  std::optional<FileStat> old_;  // nothing when there is no old page
  Text old_name_;                // the old page's name on disk
  std::optional<std::string> old_acl_;
  std::optional<InheritedAcl> inherited_;  // a new page's, in a folder with a default ACL
  std::mt19937_64 generator_;              // the new page's unique suffix
  std::unique_ptr<File> new_;              // open from its creation to the rename
  Text new_name_;                          // empty until the file is made, and once removed
  FileId new_id_;
  std::int64_t written_ = 0;
  std::int64_t written_back_ = 0;  // bytes from the start the disk was given
  bool completed_ = false;
};

}  // namespace tabulon
