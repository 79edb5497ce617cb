// Which of the files the nodelist search matched is read: the newest, since an inbound
// folder keeps last week's list and this week's archive side by side.
#pragma once

#include <vector>

#include "platform/file_system.h"

namespace tabulon {

// The candidate with the latest modification time; of equal times, the greater name
// (bytewise, as on disk). None of an empty set.
const MatchedFile* ChooseNewest(const std::vector<MatchedFile>& candidates);

}  // namespace tabulon
