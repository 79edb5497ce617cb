#include "files/configuration.h"

#include "files/session.h"

namespace tabulon {

void ReadCommandLine(RunState& state, std::string_view config_path) {
  state.ConfigPath = Text(config_path);
}

void LoadConfiguration(Session& session) {
  RunState& state = session.state;
  // Opened by the name as written: of two files whose names differ only in case, the
  // one written wins; a name no file has exactly finds one that differs only in case.
  session.concern = {state.ConfigPath, 0};
  TextFileReader& reader = session.reader;
  state.ListFile = reader.OpenTextFile(state.ConfigPath);
  reader.ReadTextLine(state.ListFile, state.NetworkName);
  reader.ReadTextLine(state.ListFile, state.NodelistBase);
  reader.ReadTextLine(state.ListFile, state.OutputPath);
  reader.CloseFile(state.ListFile);
}

}  // namespace tabulon
