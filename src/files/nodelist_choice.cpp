#include "files/nodelist_choice.h"

namespace tabulon {

std::optional<Candidate> ChooseNodelist(const std::vector<Candidate>& candidates) {
  if (candidates.empty()) return std::nullopt;
  return candidates.front();
}

}  // namespace tabulon
