// The nodelist's bytes as the line reader gets them: the file itself, or the member
// of the archive it is, every byte passed through the checksum on its way.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "files/archive_reader.h"
#include "files/byte_source.h"
#include "files/nodelist_crc.h"

namespace tabulon {

// Up to `size` bytes from where `file` stands, however the reads fall.
std::string ReadHead(ByteSource& file, std::size_t size);

class NodelistInput : public ByteSource {
 public:
  // Reads the first bytes of `file` to tell an archive by `archives`; `member_pattern`
  // is what an archive's member must match. An archive of a kind not read raises 73;
  // the reader's OpenMember raises the rest.
  NodelistInput(std::unique_ptr<ByteSource> file, std::string_view path,
                std::string_view member_pattern, const ArchiveReader& archives);

  std::size_t Read(char* buffer, std::size_t size) override;
  // The file's stamp (an archive's, for a member).
  SourceStamp Stamp() override { return file_->Stamp(); }

  // Reads what is left, so that an archive's member is checked to its end (its own
  // CRC, its length) even when data follow the list's 0x1A.
  void ReadToEnd();

  const NodelistChecksum& checksum() const { return checksum_; }
  // The archive member read, when the file is an archive.
  const MemberSource* member() const { return member_.get(); }
  // The file's stamp when it was opened.
  const SourceStamp& opened() const { return opened_; }

 private:
  std::unique_ptr<ByteSource> file_;
  std::unique_ptr<MemberSource> member_;  // the archive's member, when the file is one
  NodelistChecksum checksum_;
  SourceStamp opened_;
};

}  // namespace tabulon
