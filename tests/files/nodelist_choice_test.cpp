// Which candidate is read: the latest modification time, of equal times the greater
// name byte by byte, whatever order the folder yields them in.
#include "files/nodelist_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tabulon {
namespace {

TEST(ChooseNewest, TheLatestTimeThenTheGreaterName) {
  const struct {
    const char* what;
    std::vector<MatchedFile> candidates;
    const char* chosen;
  } cases[] = {
      {"one", {{"NODELIST.358", 5}}, "NODELIST.358"},
      {"the later time",
       {{"NODELIST.351", 5}, {"NODELIST.358", 9}, {"NODELIST.Z58", 7}},
       "NODELIST.358"},
      {"equal times: the greater name", {{"NODELIST.351", 5}, {"NODELIST.358", 5}}, "NODELIST.358"},
      {"bytewise: lower case above upper",
       {{"nodelist.351", 5}, {"NODELIST.358", 5}},
       "nodelist.351"},
      {"a later time beats a greater name",
       {{"nodelist.999", 4}, {"NODELIST.001", 5}},
       "NODELIST.001"},
      {"times before 1970", {{"NODELIST.351", -9}, {"NODELIST.358", -10}}, "NODELIST.351"},
  };
  for (const auto& c : cases) {
    std::vector<MatchedFile> order = c.candidates;
    std::sort(order.begin(), order.end(),
              [](const MatchedFile& a, const MatchedFile& b) { return a.name < b.name; });
    do {
      const MatchedFile* chosen = ChooseNewest(order);
      ASSERT_NE(chosen, nullptr) << c.what;
      EXPECT_EQ(chosen->name, c.chosen) << c.what;
    } while (std::next_permutation(
        order.begin(), order.end(),
        [](const MatchedFile& a, const MatchedFile& b) { return a.name < b.name; }));
  }
  EXPECT_EQ(ChooseNewest({}), nullptr);
}

}  // namespace
}  // namespace tabulon
