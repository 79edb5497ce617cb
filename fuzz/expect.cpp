/*
 * Prints the promise by its length, as a string_view need not end in NUL, then aborts.
 */
#include "expect.h"

#include <cstdio>
#include <cstdlib>

namespace tabulon::fuzz {

void Expect(bool holds, std::string_view promise) {
  if (holds) return;
  std::fprintf(stderr, "\nbroken promise: %.*s\n", static_cast<int>(promise.size()),
               promise.data());
  std::abort();
}

}  // namespace tabulon::fuzz
