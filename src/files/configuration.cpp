#include "files/configuration.h"

#include "files/session.h"

namespace tabulon {

Text ArgumentText(int argc, const char* const* argv) {
  Text text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text.push_back(' ');
    text.append(argv[i]);
  }
  return text;
}

void ReadCommandLine(RunState& state, std::string_view argument_text) {
  // The shell's part: leading blanks skipped, the text ends at its first CR or NUL.
  std::string_view text = LTrim(argument_text);
  text = text.substr(0, text.find_first_of(std::string_view("\r\0", 2)));
  const Text upper = UCase(text);
  const std::string_view trimmed = LTrim(RTrim(upper));
  state.ConfigPath = Text(trimmed.substr(0, trimmed.find(' ')));
}

}  // namespace tabulon
