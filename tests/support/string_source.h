// A ByteSource over bytes held in memory, handed out in pieces of a chosen size, with
// a stamp the test sets: for the checksum and archive tests.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

#include "files/byte_source.h"

namespace tabulon::testing {

class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string bytes, std::size_t piece = 1 << 20)
      : bytes_(std::move(bytes)), piece_(piece) {}

  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t count = std::min({size, piece_, bytes_.size() - position_});
    std::copy_n(bytes_.data() + position_, count, buffer);
    position_ += count;
    return count;
  }
  SourceStamp Stamp() override { return stamp; }
  std::optional<std::int64_t> Seek(std::int64_t offset, int whence) override {
    const std::int64_t base = whence == SEEK_SET   ? 0
                              : whence == SEEK_CUR ? static_cast<std::int64_t>(position_)
                                                   : static_cast<std::int64_t>(bytes_.size());
    if (base + offset < 0 || base + offset > static_cast<std::int64_t>(bytes_.size()))
      return std::nullopt;
    position_ = static_cast<std::size_t>(base + offset);
    return base + offset;
  }

  SourceStamp stamp;

 private:
  std::string bytes_;
  std::size_t piece_;
  std::size_t position_ = 0;
};

// Every byte `source` gives, read in blocks of `block`.
inline std::string ReadAll(ByteSource& source, std::size_t block = 4096) {
  std::string all;
  std::string buffer(block, '\0');
  while (const std::size_t got = source.Read(buffer.data(), buffer.size()))
    all.append(buffer, 0, got);
  return all;
}

}  // namespace tabulon::testing
