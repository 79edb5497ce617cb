// The command line's forms: a configuration's path to convert with, --help and -h
// (the usage), --version, and any other form, which gets one line that names what is
// wrong and where to read more, on standard error.
#pragma once

#include <string>
#include <string_view>

namespace tabulon {

struct CommandLine {
  enum Kind {
    kConvert,      // `config_path` is the first argument as given, or empty for none
    kInformation,  // print `text` on standard output, status 0
    kMisused,      // print `text` (what is wrong) on standard error, status 2
  };
  Kind kind = kConvert;
  std::string_view config_path;
  std::string text;  // each line ended with LF
};

// The arguments after the program's name: none, or one path, converts; --help, -h and
// --version anywhere inform (the first of them); an argument that begins with "-" and
// is none of those, or a second path, is a misuse.
CommandLine ReadArguments(int argc, const char* const* argv);

}  // namespace tabulon
