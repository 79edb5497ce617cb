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
  // Upper-casing moves no blank, so the word as written lies at the same place.
  const std::string_view written = LTrim(RTrim(text));
  state.ConfigPathAsWritten = Text(written.substr(0, written.find(' ')));
  state.ConfigPath = UCase(state.ConfigPathAsWritten);
}

void LoadConfiguration(Session& session) {
  RunState& state = session.state;
  // The name as the user wrote it, so that of two files differing only in case the
  // one written wins; resolution still finds the other by its upper-cased name.
  session.concern = {state.ConfigPathAsWritten, 0};
  TextFileReader& reader = session.reader;
  state.ListFile = reader.OpenTextFile(state.ConfigPathAsWritten);
  reader.ReadTextLine(state.ListFile, state.NetworkName);
  reader.ReadTextLine(state.ListFile, state.NodelistBase);
  reader.ReadTextLine(state.ListFile, state.OutputPath);
  reader.CloseFile(state.ListFile);
}

}  // namespace tabulon
