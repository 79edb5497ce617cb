// What the program says about itself instead of running: the usage text for
// --help and -h, and the version for --version.
#pragma once

#include <optional>
#include <string_view>

namespace tabulon {

// The text to print for an argument text whose first word is "--help" or "-h" (the
// usage) or "--version" ("tabulon 2.0"), each line ended with LF; nothing for any
// other, which names a configuration file.
std::optional<std::string_view> InformationFor(std::string_view argument_text);

}  // namespace tabulon
