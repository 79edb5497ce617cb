// The glyphs of the DOS code page 437, control bytes included, as UTF-8: what a
// terminal shows for each byte that the screen holds.
#pragma once

#include <string_view>

namespace tabulon {

// The UTF-8 text of the glyph of `byte`; never a control character.
std::string_view Cp437Glyph(unsigned char byte);

}  // namespace tabulon
