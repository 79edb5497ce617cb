// The console on standard output: on a terminal, the screen model drawn with VT100
// sequences; otherwise a plain stream of the texts, each line end a CR LF.
#pragma once

#include <memory>

#include "platform/console.h"

namespace tabulon {

// The console for standard output: a terminal console when it is a terminal, else a
// stream console.
std::unique_ptr<Console> MakeStandardConsole();

// A terminal console on `fd`. It keeps the 80x25 screen itself and draws each update
// in one write: cursor positions, colours from the PC palette, a scroll region of rows
// 1 to 24, every byte as its code page 437 glyph. Until the first clear it writes
// where the terminal's cursor stands, as a stream does. At the end it gives the
// terminal its colours and whole-screen scrolling back and leaves the cursor below the
// last line written.
std::unique_ptr<Console> MakeTerminalConsole(int fd);

// A stream console on `fd`: the bytes of every text unchanged and CR LF for each line
// end; columns are counted for the rule that a text that does not fit starts a new
// line. Clear, colours and moves write nothing. Buffers up to 64 KiB. Ignores SIGPIPE:
// a write to a pipe whose reader has gone away records a pending break with SIGPIPE
// instead, so the run stops at its next step (status 141), and drops all later output.
std::unique_ptr<Console> MakeStreamConsole(int fd);

// The SGR colour code of a PC palette colour (0 to 15): 12 light red is 91 and so on.
int SgrColour(int colour);

}  // namespace tabulon
