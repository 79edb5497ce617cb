// The one line reader for every input: CR LF, CR and LF each end a line, NUL bytes
// vanish and the first 0x1A ends all data. Reads ahead in large blocks from its source
// and hands out each line as a view into its block where it can.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "common/text.h"
#include "files/byte_source.h"
#include "platform/file_system.h"

namespace tabulon {

inline constexpr std::size_t kMaxLineLength = 32766;
// Bytes that may be read past the end of a line ReadLine hands out (never past a
// line's end into the next: they are only read, to handle a line 16 bytes a step).
inline constexpr std::size_t kLineRoom = 32;

class TextFileReader {
 public:
  // Reads `source`, which it owns; `named` is the file a failure of a line names.
  TextFileReader(std::unique_ptr<ByteSource> source, std::string_view named);
  TextFileReader(TextFileReader&&) noexcept;
  TextFileReader& operator=(TextFileReader&&) noexcept;
  ~TextFileReader();

  // True when no byte is left before the end of the file or the next byte is 0x1A.
  // Consumes nothing.
  bool AtTextEnd();
  // The next line: error 62 (Input past end of file) when AtTextEnd is true, 5 for a
  // line of more than 32,766 bytes. It points into the block read ahead, or into the
  // reader's own line buffer for a line that crosses the block's end or holds a NUL,
  // with kLineRoom readable bytes after it; it is good until the next read.
  std::string_view ReadLine();
  // ReadLine copied into `line` (its buffer is reused).
  void ReadTextLine(Text& line) { line.assign(ReadLine()); }
  ByteSource& source() { return *source_; }

 private:
  // Makes at least one unread byte available; false at the end of the file.
  bool Fill();
  // After the CR at next_ - 1: takes the LF of a CR LF pair, or leaves it to be taken
  // once the next block is read.
  void EndAtCr();
  // The rest of a line that does not lie whole in the block, gathered in line_.
  std::string_view GatherLine(const char* stop);

  std::unique_ptr<ByteSource> source_;
  Text named_;
  // The block read ahead, with a NUL after the bytes it holds and room after that.
  std::unique_ptr<char[]> block_;
  // Room for the longest line and kLineRoom, made once with the reader.
  std::unique_ptr<char[]> line_;
  std::size_t next_ = 0;     // first unread byte of the block
  std::size_t end_ = 0;      // bytes held in the block
  bool lf_after_cr_ = false;  // a CR ended the block: an LF starting the next is its pair
  bool ended_ = false;       // the end of the file or a 0x1A was met; never cleared
};

// A reader of the input file `path` (OpenInputFile).
TextFileReader OpenTextFile(FileSystem& files, std::string_view path);

}  // namespace tabulon
