#include "files/text_file_reader.h"

#include <cstring>
#include <utility>

#include "common/failure.h"
#include "files/input_file.h"

namespace tabulon {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kNul = '\0';
constexpr char kEndOfData = '\x1a';

}  // namespace

TextFileReader::TextFileReader(std::unique_ptr<ByteSource> source, std::string_view named,
                               std::string_view on_disk)
    : source_(std::move(source)),
      named_(named),
      on_disk_(on_disk),
      block_(std::make_unique<char[]>(kReadBlockSize + 1)) {}
TextFileReader::TextFileReader(TextFileReader&&) noexcept = default;
TextFileReader& TextFileReader::operator=(TextFileReader&&) noexcept = default;
TextFileReader::~TextFileReader() = default;

bool TextFileReader::Fill() {
  if (next_ < end_) return true;
  next_ = 0;
  end_ = source_->Read(block_.get(), kReadBlockSize);
  block_[end_] = kNul;
  return end_ > 0;
}

bool TextFileReader::AtTextEnd() {
  if (ended_) return true;
  if (!Fill() || block_[next_] == kEndOfData) ended_ = true;
  return ended_;
}

void TextFileReader::ReadTextLine(Text& line) {
  line.clear();
  if (AtTextEnd()) throw Failure(Error::kInputPastEndOfFile, named_).Found(on_disk_);
  ++lines_;
  for (;;) {
    if (!Fill()) {
      ended_ = true;
      return;
    }
    // Store the run of ordinary bytes in one piece: it ends at the first CR, LF, 0x1A
    // or NUL, where the NUL after the block ends the search at the end of the block.
    const char* const block = block_.get();
    const std::size_t scan = next_ + std::strcspn(block + next_, "\r\n\x1a");
    if (scan > next_) {
      if (line.size() + (scan - next_) > kMaxLineLength)
        throw Failure(Error::kIllegalFunctionCall, named_).Found(on_disk_).AtLine(lines_);
      line.append(block + next_, scan - next_);
      next_ = scan;
      if (scan == end_) continue;  // the block ran out before a decisive byte
    }
    switch (block[next_++]) {
      case kNul:
        break;
      case kLf:
        return;
      case kCr:
        // The line ends; one byte of look-ahead takes an LF with it, so that CR LF is
        // one line end. An LF before a CR is a line end of its own.
        if (!Fill()) {
          ended_ = true;
        } else if (block_[next_] == kLf) {
          ++next_;
        } else if (block_[next_] == kEndOfData) {
          ended_ = true;
        }
        return;
      default:  // 0x1A: no byte after it is ever returned
        ended_ = true;
        return;
    }
  }
}

TextFileReader OpenTextFile(FileSystem& files, BreakSignals& breaks, std::string_view path) {
  std::unique_ptr<FileSource> source = OpenInputFile(files, breaks, path);
  const std::string on_disk = source->on_disk();
  return TextFileReader(std::move(source), path, on_disk);
}

}  // namespace tabulon
