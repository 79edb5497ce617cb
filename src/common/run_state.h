// The program-wide values of one run: the configuration, the nodelist's names and its
// line in hand, the current zone, net and node, the entry's fields and the page line.
#pragma once

#include "common/kept_text.h"
#include "common/text.h"

namespace tabulon {

// Spelled in mixed case, unlike other members, because these are the run's shared
// names: each value keeps the one name every procedure, comment and test uses for it.
struct RunState {
  // Command line and configuration.
  Text ConfigPath;  // the configuration file's path as the command line writes it (case kept)
  Text NetworkName;
  Text NodelistBase;
  Text OutputPath;
  // The nodelist: NodelistBase's folder part and the chosen file's name on disk.
  Text NodelistPath;
  // The line being handled and what the nodelist has set so far.
  Text CurrentLine;
  Text CurrentZone;
  Text CurrentNet;
  Text CurrentNode;
  // The entry fields of the last zone, host or node line.
  KeptText NodeName;
  KeptText Location;
  KeptText SysopName;
  KeptText Phone;
  // The page line being built.
  Text OutLine;
};

// Makes the room of the entry fields, once, before the first line: running out of
// memory then concerns the nodelist as a whole, not one of its lines.
inline void MakeEntryRoom(RunState& state) {
  for (KeptText* text : {&state.NodeName, &state.Location, &state.SysopName, &state.Phone})
    text->Room();
}

}  // namespace tabulon
