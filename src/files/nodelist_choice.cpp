/*
 * Keeps the best candidate seen so far in a single pass, without sorting.
 */
#include "files/nodelist_choice.h"

#include <tuple>

namespace tabulon {
namespace {

// The archive flags are swapped between the sides: a plain list against an archive compares true >
// false and wins.
bool ReadBefore(const Candidate& a, const Candidate& b) {
  return std::forward_as_tuple(a.issued, b.archive, a.name) >
         std::forward_as_tuple(b.issued, a.archive, b.name);
}

}  // namespace

std::optional<Candidate> ChooseNodelist(const std::vector<Candidate>& candidates) {
  const Candidate* newest = nullptr;
  for (const Candidate& candidate : candidates)
    if (newest == nullptr || ReadBefore(candidate, *newest)) newest = &candidate;
  if (newest == nullptr) return std::nullopt;
  return *newest;
}

}  // namespace tabulon
