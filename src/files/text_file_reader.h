// The one line reader for every input file: CR LF, CR and LF each end a line, NUL
// bytes vanish and the first 0x1A ends all data. Reads ahead in large blocks.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "common/text.h"
#include "files/byte_source.h"
#include "platform/file_system.h"

namespace tabulon {

inline constexpr std::size_t kMaxLineLength = 32766;

class TextFileReader {
 public:
  explicit TextFileReader(FileSystem& files);
  ~TextFileReader();

  // Opens an existing file for reading under the lowest free handle.
  int OpenTextFile(std::string_view path);
  // Reads the file already open under `handle` through `input` (kept by the caller until
  // CloseFile), which may unpack or check its bytes.
  void ReadThrough(int handle, ByteSource& input);
  // True when no byte is left before the end of the file or the next byte is 0x1A.
  // Consumes nothing.
  bool AtTextEnd(int handle);
  // Reads the next line into `line` (its buffer is reused): error 62 (Input past end
  // of file) when AtTextEnd is true, 5 for a line of more than 32,766 bytes.
  void ReadTextLine(int handle, Text& line);
  // Closes the file; a handle that is not open is ignored.
  void CloseFile(int handle);

 private:
  struct Source;            // one open file: its handle, read-ahead block and end flag
  Source& Get(int handle);  // error 52 when the reader holds no such handle
  bool Forget(int handle);  // drops the source of `handle`; false when there was none
  // Makes at least one unread byte available; false at the end of the file.
  bool Fill(Source& source);
  bool AtEnd(Source& source);  // AtTextEnd of an open source

  FileSystem& files_;
  std::vector<std::unique_ptr<Source>> sources_;
};

}  // namespace tabulon
