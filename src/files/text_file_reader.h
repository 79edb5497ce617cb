// The one line reader for every input: CR LF, CR and LF each end a line, NUL bytes
// vanish and the first 0x1A ends all data. Reads ahead in large blocks from its source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/text.h"
#include "files/byte_source.h"
#include "platform/break_signals.h"
#include "platform/file_system.h"

namespace tabulon {

inline constexpr std::size_t kMaxLineLength = 32766;

class TextFileReader {
 public:
  // Reads `source`, which it owns; `named` is the file a failure of a line names, as
  // used and as found on disk (`named` when `on_disk` is empty).
  TextFileReader(std::unique_ptr<ByteSource> source, std::string_view named,
                 std::string_view on_disk = {});
  TextFileReader(TextFileReader&&) noexcept;
  TextFileReader& operator=(TextFileReader&&) noexcept;
  ~TextFileReader();

  // True when no byte is left before the end of the file or the next byte is 0x1A.
  // Consumes nothing.
  bool AtTextEnd();
  // Reads the next line into `line` (its buffer is reused): error 62 (Input past end
  // of file) when AtTextEnd is true, 5 for a line of more than 32,766 bytes.
  // The failure names the line read (1-based).
  void ReadTextLine(Text& line);

 private:
  // Makes at least one unread byte available; false at the end of the file.
  bool Fill();

  std::unique_ptr<ByteSource> source_;
  Text named_;
  Text on_disk_;
  // The block read ahead, with a NUL after the bytes it holds.
  std::unique_ptr<char[]> block_;
  std::size_t next_ = 0;    // first unread byte of the block
  std::size_t end_ = 0;     // bytes held in the block
  bool ended_ = false;      // the end of the file or a 0x1A was met; never cleared
  std::int64_t lines_ = 0;  // lines begun so far
};

// A reader of the input file `path` (OpenInputFile).
TextFileReader OpenTextFile(FileSystem& files, BreakSignals& breaks, std::string_view path);

}  // namespace tabulon
