// The message of every error a run can end with, as the fatal report shows it beside
// the error's number.
#pragma once

#include <string_view>

namespace tabulon {

// "" for 0, the table's text for its numbers, "Unprintable error" for all others.
std::string_view ErrorText(int number);

}  // namespace tabulon
