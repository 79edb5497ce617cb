// What a nodelist candidate's first bytes say it is: a plain list, an archive this
// program unpacks (ZIP, 7-Zip, RAR), or one of the old archive kinds it does not.
#pragma once

#include <string_view>

#include "files/archive_reader.h"

namespace tabulon {

ArchiveKind KindOfFile(std::string_view head);

}  // namespace tabulon
