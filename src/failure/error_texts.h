// The message text of every error number the converter raises.
#pragma once

#include <string_view>

namespace tabulon {

// "" for 0, the table's text for its numbers, "Unprintable error" for all others.
std::string_view ErrorText(int number);

}  // namespace tabulon
