#include "files/nodelist_input.h"

#include <cstdio>
#include <string>

#include "common/failure.h"

namespace tabulon {

std::string ReadHead(ByteSource& file, std::size_t size) {
  std::string head(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const std::size_t step = file.Read(head.data() + got, size - got);
    if (step == 0) break;
    got += step;
  }
  head.resize(got);
  return head;
}

NodelistInput::NodelistInput(std::unique_ptr<ByteSource> file, std::string_view path,
                             std::string_view member_pattern, const ArchiveReader& archives)
    : file_(std::move(file)), opened_(file_->Stamp()) {
  const ArchiveKind kind = archives.KindOf(ReadHead(*file_, kSignatureLength));
  if (kind == ArchiveKind::kUnreadable)
    Raise(Error::kFeatureUnavailable, path,
          "an ARC or ARJ archive, which this program does not read; unpack it first");
  // Both are read again from the start: an archive signature and all, and a list so that
  // every block's read begins at a multiple of the block size, since the kernel copies
  // a read that starts a few bytes into a page far more slowly (the whole list's copy
  // went from 2% of a run to about a third).
  if (!file_->Seek(0, SEEK_SET)) Raise(Error::kDeviceIoError, path);
  if (kind == ArchiveKind::kReadable) member_ = archives.OpenMember(*file_, path, member_pattern);
}

void NodelistInput::ReadToEnd() {
  std::string rest(kReadBlockSize, '\0');
  while (Read(rest.data(), rest.size()) > 0) {
  }
}

std::size_t NodelistInput::Read(char* buffer, std::size_t size) {
  const std::size_t got = (member_ ? *member_ : *file_).Read(buffer, size);
  checksum_.Feed(buffer, got);
  return got;
}

}  // namespace tabulon
