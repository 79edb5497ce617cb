/*
 * Joins the test for an archive's kind and the opening of its member behind the ArchiveReader
 * interface, through one shared object without state.
 */
#include "archives/archive_reading.h"

#include "archives/archive_kind.h"
#include "archives/archive_member.h"

namespace tabulon {
namespace {

class BuildArchiveReader : public ArchiveReader {
 public:
  ArchiveKind KindOf(std::string_view head) const override { return KindOfFile(head); }
  std::unique_ptr<MemberSource> OpenMember(ByteSource& archive, std::string_view archive_path,
                                           std::string_view member_pattern) const override {
    return OpenArchiveMember(archive, archive_path, member_pattern);
  }
};

}  // namespace

const ArchiveReader& ArchiveReading() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const BuildArchiveReader reader;
  return reader;
}

}  // namespace tabulon
