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
  // Leading blanks are skipped and the text ends at its first CR or NUL; the path is
  // its first word.
  std::string_view text = LTrim(argument_text);
  text = text.substr(0, text.find_first_of(std::string_view("\r\0", 2)));
  state.ConfigPath = Text(text.substr(0, text.find(' ')));
}

void LoadConfiguration(Session& session) {
  RunState& state = session.state;
  // Opened by the name as written: of two files whose names differ only in case, the
  // one written wins; a name no file has exactly finds one that differs only in case.
  TextFileReader reader = OpenTextFile(session.platform.files, state.ConfigPath);
  reader.ReadTextLine(state.NetworkName);
  reader.ReadTextLine(state.NodelistBase);
  reader.ReadTextLine(state.OutputPath);
}

}  // namespace tabulon
