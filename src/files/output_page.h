// The output page of one run: the old page checked before anything changes, the new
// page written aside in a hidden file of its folder, and one rename that puts it in place.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "files/file_errors.h"
#include "files/nodelist_search.h"
#include "platform/file_system.h"

namespace tabulon {

// The longest name a folder entry may have.
inline constexpr std::size_t kNameMax = 255;

// What the hidden new page of the page named `name` begins with: "." + the name, cut
// so that the whole name with its "." and unique suffix fits in kNameMax, + ".".
Text TemporaryPrefix(std::string_view name);

// Owns the new page's file from its creation to the rename. Until the rename the old
// page and every other file are as they were; a page that is not completed, whatever
// ends the run, is removed when the OutputPage goes (or at Discard). Every operation
// after the check is made relative to the page's folder as it was opened then, so a
// folder moved or swapped during the run changes nothing outside it.
class OutputPage {
 public:
  explicit OutputPage(FileSystem& files);
  ~OutputPage();
  OutputPage(const OutputPage&) = delete;
  OutputPage& operator=(const OutputPage&) = delete;

  // The checks on `path` (the effective output name), in this order: empty -> 52, a
  // wildcard -> 64, its folder missing -> 76; the old page is the exact name, else the
  // first name in the folder equal to it with ASCII letters folded; an old page that is
  // a link, a directory, a device, a FIFO or a socket -> 75; one that is the same file
  // as one of `inputs` -> 55; in a folder with the sticky bit, one owned by another
  // user -> 75; one on a read-only file system -> 70; one this process may not write
  // -> 75. Changes nothing. Failures name `path`.
  void Check(std::string_view path, std::initializer_list<std::string_view> inputs);
  // After Check: makes the new page's file, TemporaryPrefix + a unique suffix in the
  // page's folder, with mode 0600, on the first call; it stays open until the page is
  // completed.
  void Open();
  // Writes a finished line (its CR LF included) with one write.
  void Write(std::string_view line);
  // The new page takes the old page's permission bits, and where this process may,
  // its owner, group and access ACL (a new page: 0666 less the umask), goes to the
  // disk, and is renamed onto the page's name as configured; then the folder goes to
  // the disk and an old page found under another case is removed. What fails after
  // the rename does not undo the page: it comes back as warnings.
  std::vector<Text> Complete();
  // Removes the new page's file unless the page was completed. Never throws.
  void Discard() noexcept;

  // What the nodelist search must pass over: the old page, the new one, and the
  // hidden new pages of any run that writes this page.
  SearchSkips Skips() const;
  // True when `id` is the old page.
  bool IsOldPage(const FileId& id) const { return old_ && old_->id == id; }

 private:
  // Gives the finished new page the old page's mode, owner, group and ACL.
  void TakeOldAttributes();
  // The new page as it must be: still the file this run made, in place for the rename.
  void CheckStillOurs();
  // Raises the error of `error`, naming the page.
  [[noreturn]] void Fail(int error, Access access);

  FileSystem& files_;
  Text path_;    // the page's path as configured: what failures name
  Text folder_;  // the page's folder as found, with its "/" ("" for the current one)
  Text name_;    // the page's name as configured
  std::unique_ptr<Folder> folder_handle_;
  std::optional<FileStat> old_;  // nothing when there is no old page
  Text old_name_;                // the old page's name on disk
  std::optional<std::string> old_acl_;
  std::unique_ptr<File> new_;  // open from its creation to the rename
  Text new_name_;
  FileId new_id_;
  std::int64_t written_ = 0;
  bool made_ = false;
  bool completed_ = false;
};

}  // namespace tabulon
