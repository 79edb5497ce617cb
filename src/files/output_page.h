// The output page of one run: the old page checked before anything changes, the new
// page written aside in a hidden file of its folder, and one rename that puts it in place.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "common/text.h"
#include "platform/file_system.h"

namespace tabulon {

// The page's lines are gathered in a buffer of this size and written a full buffer at
// a time, so a page of any length costs a write for every 256 KiB.
inline constexpr std::size_t kPageBufferSize = 256 * 1024;

// Owns the new page's file from its creation to the rename. Until the rename the old
// page and every other file are as they were; a page that is not completed, whatever
// ends the run, is removed when the OutputPage goes (or at Discard).
class OutputPage {
 public:
  // `buffer_size` is kPageBufferSize but for tests of the buffer's edges.
  explicit OutputPage(FileSystem& files, std::size_t buffer_size = kPageBufferSize)
      : files_(files), capacity_(buffer_size) {}
  ~OutputPage() { Discard(); }
  OutputPage(const OutputPage&) = delete;
  OutputPage& operator=(const OutputPage&) = delete;

  // The checks on `path` (the effective output name), in this order: empty -> 52, a
  // wildcard -> 64, its folder missing -> 76; the old page is the exact name, else the
  // first name in the folder equal to it with ASCII letters folded; an old page that is
  // a link, a directory, a device, a FIFO or a socket -> 75; one that is the same file
  // as one of `inputs` -> 55; one this process may not write -> 75. Changes nothing.
  void Check(std::string_view path, std::initializer_list<std::string_view> inputs);
  // After Check: makes the new page's file, "." + name + "." + a unique suffix in the
  // page's folder, on the first call; it stays open until the page is completed.
  void Open();
  // Adds a finished line (its CR LF included) to the page's buffer; each time the
  // buffer fills, it is written with one write.
  void Write(std::string_view line);
  // Writes what the buffer holds; then the new page takes the old page's permission bits
  // (a new page: those of a new file), goes to the disk, and is renamed onto the page's
  // name as configured; an old page found under another case is removed after that. The
  // break signals are held from the first of these steps to the rename: one that came by
  // then throws a BreakRequest instead of the rename.
  void Complete();
  // Drops what the buffer holds and removes the new page's file unless the page was
  // completed. Never throws.
  void Discard() noexcept;

  // What the nodelist search must pass over: the old page, the new one, and the
  // hidden new pages of any run that writes this page.
  SearchSkips Skips() const;
  // True once the new page has been renamed into place: the run is then complete,
  // whatever signal comes after.
  bool completed() const { return completed_; }
  // True once a write of the buffer has failed: the failure concerns the page.
  bool write_failed() const { return write_failed_; }
  // True when `id` is the old page.
  bool IsOldPage(const FileId& id) const { return old_.type == EntryType::kFile && old_.id == id; }

 private:
  void WriteBuffer();

  FileSystem& files_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;  // made at the first line
  std::size_t held_ = 0;            // bytes in the buffer not yet written
  Text folder_;    // the page's folder as found, with its "/" ("" for the current one)
  Text name_;      // the page's name as configured
  EntryInfo old_;  // kMissing when there is no old page
  NewFile new_;    // handle 0 when not open
  FileId new_id_;
  bool made_ = false;
  bool completed_ = false;
  bool write_failed_ = false;
};

}  // namespace tabulon
