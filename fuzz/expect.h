// The fuzzer's one way to report a broken promise: say which and stop the process,
// so libFuzzer keeps the input that did it.
#pragma once

#include <string_view>

namespace tabulon::fuzz {

// Does nothing when `holds`; otherwise prints `promise` and aborts.
void Expect(bool holds, std::string_view promise);

}  // namespace tabulon::fuzz
