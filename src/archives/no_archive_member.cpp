// The archive reading of a build made without libarchive: every archive is refused.
#include "archives/archive_member.h"
#include "common/failure.h"

namespace tabulon {

std::unique_ptr<MemberSource> OpenArchiveMember(ByteSource&, std::string_view archive_path,
                                                std::string_view) {
  Raise(Error::kFeatureUnavailable, archive_path, "this build reads no archives; unpack it first");
}

}  // namespace tabulon
