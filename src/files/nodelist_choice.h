// Which of the files the nodelist search found the run reads.
#pragma once

#include <optional>
#include <vector>

#include "files/nodelist_search.h"

namespace tabulon {

// The first candidate in directory order; nothing when there is none.
std::optional<Candidate> ChooseNodelist(const std::vector<Candidate>& candidates);

}  // namespace tabulon
