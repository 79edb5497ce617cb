// The console on a terminal: the screen model drawn with VT100 sequences. (A run
// whose standard output is no terminal writes a log instead; see posix_log.h.)
#pragma once

#include <memory>

#include "platform/console.h"

namespace tabulon {

// A terminal console on `fd`. It keeps the 80x25 screen itself and draws each update
// in one write: cursor positions, colours from the PC palette, a scroll region of rows
// 1 to 24, every byte as its code page 437 glyph. Until the first clear it writes
// where the terminal's cursor stands, as a stream does. At the end it gives the
// terminal its colours and whole-screen scrolling back and leaves the cursor below the
// last line written.
std::unique_ptr<Console> MakeTerminalConsole(int fd);

// The SGR colour code of a PC palette colour (0 to 15): 12 light red is 91 and so on.
int SgrColour(int colour);

}  // namespace tabulon
