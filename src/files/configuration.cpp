#include "files/configuration.h"

#include "files/text_file_reader.h"

namespace tabulon {

void ReadCommandLine(RunState& state, std::string_view config_path) {
  state.ConfigPath = Text(config_path);
}

void LoadConfiguration(FileSystem& files, BreakSignals& breaks, RunState& state) {
  // Opened by the name as written: of two files whose names differ only in case, the
  // one written wins; a name no file has exactly finds one that differs only in case.
  TextFileReader reader = OpenTextFile(files, breaks, state.ConfigPath);
  reader.ReadTextLine(state.NetworkName);
  reader.ReadTextLine(state.NodelistBase);
  reader.ReadTextLine(state.OutputPath);
}

}  // namespace tabulon
