// The command line and the three-line configuration file: the network's name, the
// nodelist's path and base name, and the output page's path.
#pragma once

#include <string_view>

#include "common/run_state.h"

namespace tabulon {

struct Session;

// The argument text: the program's arguments joined with single blanks.
Text ArgumentText(int argc, const char* const* argv);
// ConfigPath = the first blank-delimited word of the argument text.
void ReadCommandLine(RunState& state, std::string_view argument_text);
// Reads NetworkName, NodelistBase and OutputPath, its first three lines, from the
// configuration file.
void LoadConfiguration(Session& session);

}  // namespace tabulon
