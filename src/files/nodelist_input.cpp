#include "files/nodelist_input.h"

#include <algorithm>
#include <cstdio>

#include "common/failure.h"
#include "files/archive_kind.h"
#include "files/archive_member.h"

namespace tabulon {
namespace {

// Up to `size` bytes from the start of `file`, however the reads fall.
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

}  // namespace

NodelistInput::NodelistInput(std::unique_ptr<ByteSource> file, std::string_view path,
                             std::string_view member_pattern)
    : file_(std::move(file)), opened_(file_->Stamp()) {
  head_ = ReadHead(*file_, kSignatureLength);
  switch (KindOfFile(head_)) {
    case ArchiveKind::kNone:
      // Read again from the start, so that every block's read begins at a multiple of
      // the block size: the kernel copies a read that starts a few bytes into a page
      // far more slowly (the whole list's copy went from 2% of a run to about a third).
      head_.clear();
      if (!file_->Seek(0, SEEK_SET)) Raise(Error::kDeviceIoError, path);
      return;
    case ArchiveKind::kUnreadable:
      Raise(Error::kFeatureUnavailable, path,
            "an ARC or ARJ archive, which this program does not read; unpack it first");
    case ArchiveKind::kReadable:
      // The archive is read again from its start, signature and all.
      head_.clear();
      if (!file_->Seek(0, SEEK_SET)) Raise(Error::kDeviceIoError, path);
      member_ = OpenArchiveMember(*file_, path, member_pattern);
      return;
  }
}

std::size_t NodelistInput::Read(char* buffer, std::size_t size) {
  std::size_t got = 0;
  if (head_given_ < head_.size()) {
    got = std::min(size, head_.size() - head_given_);
    std::copy_n(head_.data() + head_given_, got, buffer);
    head_given_ += got;
  } else {
    got = (member_ ? *member_ : *file_).Read(buffer, size);
  }
  checksum_.Feed(buffer, got);
  return got;
}

}  // namespace tabulon
