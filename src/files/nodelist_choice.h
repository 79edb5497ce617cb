// Which of the files the nodelist search found the run reads: the newest list, since an
// inbound folder keeps last week's list and this week's archive side by side.
#pragma once

#include <optional>
#include <vector>

#include "files/nodelist_search.h"

namespace tabulon {

// The candidate whose list was issued last (whole seconds, as archives store them); of
// equal times a plain list before an archive, so that a list unpacked beside its
// archive is read, then the greater name (bytewise, as on disk). Nothing when there is none.
std::optional<Candidate> ChooseNodelist(const std::vector<Candidate>& candidates);

}  // namespace tabulon
