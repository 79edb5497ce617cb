// What a nodelist candidate's first bytes say it is: a plain list, an archive this
// program unpacks (ZIP, 7-Zip, RAR), or one of the old archive kinds it does not.
#pragma once

#include <cstddef>
#include <string_view>

namespace tabulon {

enum class ArchiveKind { kNone, kReadable, kUnreadable };

// The most bytes any signature needs.
inline constexpr std::size_t kSignatureLength = 6;

ArchiveKind KindOfFile(std::string_view head);

}  // namespace tabulon
