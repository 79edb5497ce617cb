// The nodelist inside an archive: the first member whose name, its folder part
// dropped, matches the search pattern's last component, read as a stream.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "files/byte_source.h"

namespace tabulon {

// Whether this build reads archives at all.
bool ReadsArchives();

// An archive's member read as a stream, with what its header says of it.
class MemberSource : public ByteSource {
 public:
  // The member's name as the archive stores it, folders and all.
  virtual const std::string& name() const = 0;
  // Its stored modification time, seconds after the epoch; none when it stores none.
  virtual std::optional<std::int64_t> modified() const = 0;
};

// A source of the first matching member of the archive `archive` reads (from its
// start). No such member raises 53 naming the archive and what was looked for; a
// damaged archive or member raises 80 with the archive library's reason; a build that
// reads no archives raises 73, and so does a library that cannot be loaded, with the
// loader's reason (7 when it lacked memory). Any entry but a folder or a link is a
// file. The member's stamp is the archive's.
std::unique_ptr<MemberSource> OpenArchiveMember(ByteSource& archive, std::string_view archive_path,
                                                std::string_view member_pattern);

}  // namespace tabulon
