#include "files/text_file_reader.h"

#include <cstring>

#include "common/failure.h"
#include "files/handle_source.h"

namespace tabulon {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kNul = '\0';
constexpr char kEndOfData = '\x1a';

constexpr std::size_t kBlockSize = 64 * 1024;

}  // namespace

struct TextFileReader::Source {
  int handle = 0;
  std::unique_ptr<ByteSource> own_input;  // the file itself, unless a caller's input reads it
  ByteSource* input = nullptr;
  // The block read ahead, with a NUL after the bytes it holds.
  std::unique_ptr<char[]> block = std::make_unique<char[]>(kBlockSize + 1);
  std::size_t next = 0;  // first unread byte of the block
  std::size_t end = 0;   // bytes held in the block
  bool ended = false;    // the end of the file or a 0x1A was met; never cleared

  // The end of the run of ordinary bytes that starts at `next`: the first CR, LF, 0x1A
  // or NUL, where the NUL after the block ends the search at the end of the block.
  std::size_t OrdinaryRunEnd() const { return next + std::strcspn(block.get() + next, "\r\n\x1a"); }
};

TextFileReader::TextFileReader(FileSystem& files) : files_(files) {}
TextFileReader::~TextFileReader() = default;

TextFileReader::Source& TextFileReader::Get(int handle) {
  for (const auto& source : sources_)
    if (source->handle == handle) return *source;
  Raise(Error::kBadFileNameOrNumber);
}

bool TextFileReader::Forget(int handle) {
  return std::erase_if(sources_,
                       [handle](const auto& source) { return source->handle == handle; }) > 0;
}

bool TextFileReader::Fill(Source& source) {
  if (source.next < source.end) return true;
  source.next = 0;
  source.end = source.input->Read(source.block.get(), kBlockSize);
  source.block[source.end] = kNul;
  return source.end > 0;
}

int TextFileReader::OpenTextFile(std::string_view path) {
  const int handle = files_.Open(path);
  auto file = std::make_unique<HandleSource>(files_, handle);
  ReadThrough(handle, *file);
  sources_.back()->own_input = std::move(file);
  return handle;
}

void TextFileReader::ReadThrough(int handle, ByteSource& input) {
  // A handle number freed behind the reader's back (CloseAll) may come again.
  Forget(handle);
  auto source = std::make_unique<Source>();
  source->handle = handle;
  source->input = &input;
  sources_.push_back(std::move(source));
}

bool TextFileReader::AtTextEnd(int handle) { return AtEnd(Get(handle)); }

bool TextFileReader::AtEnd(Source& source) {
  if (source.ended) return true;
  if (!Fill(source) || source.block[source.next] == kEndOfData) source.ended = true;
  return source.ended;
}

void TextFileReader::ReadTextLine(int handle, Text& line) {
  line.clear();
  Source& source = Get(handle);
  if (AtEnd(source)) Raise(Error::kInputPastEndOfFile);
  for (;;) {
    if (!Fill(source)) {
      source.ended = true;
      return;
    }
    // Store the run of ordinary bytes in one piece.
    const char* const block = source.block.get();
    const std::size_t scan = source.OrdinaryRunEnd();
    if (scan > source.next) {
      if (line.size() + (scan - source.next) > kMaxLineLength) Raise(Error::kIllegalFunctionCall);
      line.append(block + source.next, scan - source.next);
      source.next = scan;
      if (scan == source.end) continue;  // the block ran out before a decisive byte
    }
    switch (block[source.next++]) {
      case kNul:
        break;
      case kLf:
        return;
      case kCr:
        // The line ends; one byte of look-ahead takes an LF with it, so that CR LF is
        // one line end. An LF before a CR is a line end of its own.
        if (!Fill(source)) {
          source.ended = true;
        } else if (source.block[source.next] == kLf) {
          ++source.next;
        } else if (source.block[source.next] == kEndOfData) {
          source.ended = true;
        }
        return;
      default:  // 0x1A: no byte after it is ever returned
        source.ended = true;
        return;
    }
  }
}

void TextFileReader::CloseFile(int handle) {
  if (Forget(handle)) files_.Close(handle);
}

}  // namespace tabulon
