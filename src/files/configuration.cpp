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
  TextFileReader reader =
      OpenTextFile(session.platform.files, session.platform.breaks, state.ConfigPath);
  reader.ReadTextLine(state.NetworkName);
  reader.ReadTextLine(state.NodelistBase);
  reader.ReadTextLine(state.OutputPath);
}

}  // namespace tabulon
