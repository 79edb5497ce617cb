#include "files/nodelist_choice.h"

namespace tabulon {

const MatchedFile* ChooseNewest(const std::vector<MatchedFile>& candidates) {
  const MatchedFile* newest = nullptr;
  for (const MatchedFile& candidate : candidates) {
    if (newest == nullptr || candidate.modified_ns > newest->modified_ns ||
        (candidate.modified_ns == newest->modified_ns && candidate.name > newest->name))
      newest = &candidate;
  }
  return newest;
}

}  // namespace tabulon
