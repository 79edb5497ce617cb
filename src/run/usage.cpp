/*
 * Sorts the command line into a conversion, a request for information or a misuse, and prepares
 * the text for the last two. Nothing is printed or opened here: the caller gets the kind and acts
 * on it. The checks run in order of precedence, information first, then an unknown option, then
 * too many paths, and what passes them all is a conversion.
 */
#include "run/usage.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>

#include "run/event_lines.h"

#ifndef TABULON_VERSION
#error "TABULON_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace tabulon {
namespace {

// Joined by the compiler from adjacent literals, so TABULON_VERSION must be defined as a quoted
// string.
constexpr std::string_view kVersionLine = "tabulon " TABULON_VERSION "\n";

// The break statuses restate what RunConversion returns, 128 plus the signal (128 + 2 = 130 for
// Ctrl+C), so the two must change together.
constexpr std::string_view kUsage =
    "Usage: tabulon CONFIGFILE\n"
    "       tabulon --help | -h | --version\n"
    "\n"
    "Converts a FidoNet distribution nodelist into one HTML page.\n"
    "\n"
    "CONFIGFILE is a text file of three lines:\n"
    "  1  the network's name, shown while the run works\n"
    "  2  the nodelist's path and base name without extension; of the\n"
    "     files NAME.* the newest is read, an archive unpacked as it is read\n"
    "  3  the path of the page to write\n"
    "header.txt and footer.txt are read from the current directory and\n"
    "copied before and after the table.\n"
    "\n"
    "The page is replaced only by a complete one: after a failure or a\n"
    "break the old page and every other file are as they were.\n"
    "\n"
    "On a terminal the run draws its progress screen. Otherwise (or with\n"
    "TERM unset or dumb) standard output gets a short log, and standard\n"
    "error one line for each warning, failure or break, such as\n"
    "  tabulon: nl/nodelist.*: File not found (error 53)\n"
    "\n"
    "Exit status: 0 after a complete run, the error number after a failure\n"
    "(for example 53, File not found), 128 plus the signal number after a\n"
    "break (130 for Ctrl+C, 143 for SIGTERM), 2 for a command line of\n"
    "another form (an option not known, or more than one configuration).\n"
    "\n"
    "The manual page: man tabulon (doc/tabulon.1.in in the sources).\n";

}  // namespace

CommandLine ReadArguments(int argc, const char* const* argv) {
  // Also keeps argc - 1 below from going negative when argc is 0, which the cast would turn into a
  // huge size.
  if (argc < 2) return {};
  const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc - 1));
  // The whole line is scanned before anything is refused, so "-x a b --version" still gives the
  // version.
  for (const std::string_view argument : arguments) {
    if (argument == "--help" || argument == "-h")
      return {CommandLine::kInformation, {}, std::string(kUsage)};
    if (argument == "--version") return {CommandLine::kInformation, {}, std::string(kVersionLine)};
  }
  CommandLine misused{CommandLine::kMisused, {}, {}};
  const auto option = std::find_if(arguments.begin(), arguments.end(),
                                   [](std::string_view argument) { return argument[0] == '-'; });
  // An option is reported ahead of the count: "a b -x" names '-x', while "a b" gives "one
  // configuration only (2 given)".
  if (option != arguments.end()) {
    misused.text = "unrecognized option '" + ShownName(*option) + "'";
  } else if (arguments.size() > 1) {
    misused.text = "one configuration only (" + std::to_string(arguments.size()) + " given)";
  } else {
    // The path is a view into argv, not a copy, so argv's strings must outlive the result.
    return {CommandLine::kConvert, arguments[0], {}};
  }
  misused.text = "tabulon: " + misused.text + "\nTry 'tabulon --help' for more information.\n";
  return misused;
}

}  // namespace tabulon
