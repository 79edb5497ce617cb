// What the program says about itself instead of running: the usage text for
// --help and -h, and the version for --version.
#pragma once

#include <optional>
#include <string_view>

namespace tabulon {

// "tabulon" and the project's version, as "tabulon 2.0".
std::string_view VersionLine();
// The usage text, every line ended with LF.
std::string_view UsageText();
// The text to print for an argument text whose first word is "--help", "-h" or
// "--version"; nothing for any other, which names a configuration file.
std::optional<std::string_view> InformationFor(std::string_view argument_text);

}  // namespace tabulon
