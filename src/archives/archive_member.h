// The nodelist inside an archive: the first member whose name, its folder part
// dropped, matches the search pattern's last component, read as a stream.
#pragma once

#include <memory>
#include <string_view>

#include "files/byte_source.h"

namespace tabulon {

// A source of the first matching member of the archive `archive` reads (from its
// start). No such member raises 53 naming the archive and what was looked for; a
// damaged archive or member raises 80 with the archive library's reason; a build that
// reads no archives raises 73. The member's stamp is the archive's.
std::unique_ptr<ByteSource> OpenArchiveMember(ByteSource& archive, std::string_view archive_path,
                                              std::string_view member_pattern);

}  // namespace tabulon
