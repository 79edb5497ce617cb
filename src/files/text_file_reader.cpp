#include "files/text_file_reader.h"

#include <cstring>
#include <utility>

#include "common/byte_steps.h"
#include "common/failure.h"
#include "files/input_file.h"

namespace tabulon {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kNul = '\0';
constexpr char kEndOfData = '\x1a';

constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace

TextFileReader::TextFileReader(std::unique_ptr<ByteSource> source, std::string_view named)
    : source_(std::move(source)),
      named_(named),
      block_(std::make_unique<char[]>(kBlockSize + 1 + kLineRoom)),
      line_(std::make_unique<char[]>(kMaxLineLength + kLineRoom)) {}
TextFileReader::TextFileReader(TextFileReader&&) noexcept = default;
TextFileReader& TextFileReader::operator=(TextFileReader&&) noexcept = default;
TextFileReader::~TextFileReader() = default;

bool TextFileReader::Fill() {
  if (next_ < end_) return true;
  next_ = 0;
  end_ = source_->Read(block_.get(), kBlockSize);
  block_[end_] = kNul;
  return end_ > 0;
}

bool TextFileReader::AtTextEnd() {
  if (ended_) return true;
  if (!Fill()) return ended_ = true;
  if (lf_after_cr_) {
    lf_after_cr_ = false;
    if (block_[next_] == kLf && (++next_, !Fill())) return ended_ = true;
  }
  if (block_[next_] == kEndOfData) ended_ = true;
  return ended_;
}

namespace {

// The first CR, LF, 0x1A or NUL at or after `from`, sixteen bytes a step; the NUL after
// the block's bytes ends every search. MEASURED-GAIN-READER
const char* FindLineByte(const char* from) {
  for (;; from += kStep) {
    if (const unsigned found = Matches16<kCr, kLf, kEndOfData, kNul>(from))
      return from + __builtin_ctz(found);
  }
}

}  // namespace

void TextFileReader::EndAtCr() {
  // CR LF is one line end; an LF before a CR is a line end of its own.
  if (next_ == end_) {
    lf_after_cr_ = true;
  } else if (block_[next_] == kLf) {
    ++next_;
  }
}

std::string_view TextFileReader::ReadLine() {
  if (AtTextEnd()) Raise(Error::kInputPastEndOfFile, named_);
  const char* const block = block_.get();
  const char* const start = block + next_;
  const char* const stop = FindLineByte(start);
  // Most lines lie whole in the block: they are handed out where they stand.
  if (*stop == kNul) return GatherLine(stop);
  const auto size = static_cast<std::size_t>(stop - start);
  if (size > kMaxLineLength) Raise(Error::kIllegalFunctionCall, named_);
  next_ = static_cast<std::size_t>(stop - block) + 1;
  if (*stop == kCr) {
    EndAtCr();
  } else if (*stop == kEndOfData) {
    ended_ = true;  // no byte after it is ever returned
  }
  return {start, size};
}

std::string_view TextFileReader::GatherLine(const char* stop) {
  std::size_t size = 0;
  for (;;) {
    // The run of ordinary bytes up to `stop`, a NUL of the data or the one after the block.
    const char* const run = block_.get() + next_;
    const auto length = static_cast<std::size_t>(stop - run);
    if (size + length > kMaxLineLength) Raise(Error::kIllegalFunctionCall, named_);
    std::memcpy(line_.get() + size, run, length);
    size += length;
    next_ += length;
    if (next_ == end_) {
      if (!Fill()) {
        ended_ = true;
        break;
      }
    } else {
      const char byte = block_[next_++];
      if (byte == kLf) break;
      if (byte == kCr) {
        EndAtCr();
        break;
      }
      if (byte == kEndOfData) {
        ended_ = true;
        break;
      }
      // A NUL of the data is dropped.
    }
    stop = FindLineByte(block_.get() + next_);
  }
  return {line_.get(), size};
}

TextFileReader OpenTextFile(FileSystem& files, std::string_view path) {
  return TextFileReader(OpenInputFile(files, path), path);
}

}  // namespace tabulon
