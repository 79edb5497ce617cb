// The archive reading of a build made without libarchive: every archive is refused.
#include "common/failure.h"
#include "files/archive_member.h"

namespace tabulon {

bool ReadsArchives() { return false; }

std::unique_ptr<MemberSource> OpenArchiveMember(ByteSource&, std::string_view archive_path,
                                                std::string_view) {
  Raise(Error::kFeatureUnavailable, archive_path, "this build reads no archives; unpack it first");
}

}  // namespace tabulon
