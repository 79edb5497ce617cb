// The names of a page's hidden new pages: the prefix every run of that page gives them,
// the unique suffix after it, and the test that tells such a name from any other.
#pragma once

#include <cstddef>
#include <random>
#include <string>
#include <string_view>

#include "common/text.h"

namespace tabulon {

// The longest name a folder entry may have.
inline constexpr std::size_t kNameMax = 255;
// The unique suffix: this many lower-case letters and digits.
inline constexpr std::size_t kSuffixLength = 6;

// What the hidden new page of the page named `name` begins with: "." + the name, cut
// so that the whole name with its "." and unique suffix fits in kNameMax, + ".".
Text TemporaryPrefix(std::string_view name);
// A suffix drawn from `generator`.
std::string UniqueSuffix(std::mt19937_64& generator);
// True when `entry` is `prefix` followed by a suffix as UniqueSuffix makes them.
bool IsHiddenPageName(std::string_view entry, std::string_view prefix);

}  // namespace tabulon
