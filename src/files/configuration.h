// The command line and the three-line configuration file: the network's name, the
// nodelist's path and base name, and the output page's path.
#pragma once

#include <string_view>

#include "common/run_state.h"
#include "common/text.h"
#include "platform/break_signals.h"
#include "platform/file_system.h"

namespace tabulon {

// ConfigPath = the configuration's path as the command line gave it, blanks and all.
void ReadCommandLine(RunState& state, std::string_view config_path);
// Reads NetworkName, NodelistBase and OutputPath, its first three lines, from the
// configuration file ConfigPath in `files`, and gives its path as found on disk. None
// named: 52; fewer than three lines: 62, telling what they must be.
Text LoadConfiguration(FileSystem& files, BreakSignals& breaks, RunState& state);

}  // namespace tabulon
