/*
 * Finds the newest candidate in one pass, pointing into the caller's list and copying the winner
 * out at the end.
 */
#include "files/nodelist_choice.h"

namespace tabulon {

std::optional<Candidate> ChooseNodelist(const std::vector<Candidate>& candidates) {
  const Candidate* newest = nullptr;
  for (const Candidate& candidate : candidates) {
    // Comparing names keeps equal times from leaving the choice to the list's order.
    if (newest == nullptr || candidate.stat.modified_ns > newest->stat.modified_ns ||
        (candidate.stat.modified_ns == newest->stat.modified_ns && candidate.name > newest->name))
      newest = &candidate;
  }
  if (newest == nullptr) return std::nullopt;
  return *newest;
}

}  // namespace tabulon
