// The nodelist inside an archive: the first member whose name, its folder part
// dropped, matches the search pattern's last component, read as a stream.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "files/archive_reader.h"

namespace tabulon {

// A source of the first matching member of the archive `archive` reads (from its
// start). No such member raises 53 naming the archive and what was looked for; a
// damaged archive or member raises 80 with the archive library's reason; a build that
// reads no archives raises 73, and so does a library that cannot be loaded, with the
// loader's reason (7 when it lacked memory). Any entry but a folder or a link is a
// file. The member's stamp is the archive's.
std::unique_ptr<MemberSource> OpenArchiveMember(ByteSource& archive, std::string_view archive_path,
                                                std::string_view member_pattern);

}  // namespace tabulon
