// Which candidate is read: the latest issue time, of equal times a plain list before an
// archive, then the greater name byte by byte, whatever order the folder yields them in.
#include "files/nodelist_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tabulon {
namespace {

// A candidate of `name` issued at `issued` (seconds), an archive or not.
struct Named {
  const char* name;
  // Signed, as times before 1970 are negative and still compare as times: -9 is later than -10 and
  // wins.
  std::int64_t issued;
  bool archive = false;
};

TEST(ChooseNodelist, TheLatestTimeThenAPlainListThenTheGreaterName) {
  const struct {
    const char* what;
    // Names within a case are all different, which the permutations below need. Where a rule is
    // tested against a lower one, the loser would win by the lower: "nodelist.z58" is a greater
    // name than "NODELIST.358", yet at equal times it loses for being an archive.
    std::vector<Named> candidates;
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
      {"equal times: the list unpacked beside its archive",
       {{"NODELIST.Z58", 5, true}, {"NODELIST.358", 5}},
       "NODELIST.358"},
      {"equal times: a plain list before a greater-named archive",
       {{"nodelist.z58", 5, true}, {"NODELIST.358", 5}, {"NODELIST.A58", 5, true}},
       "NODELIST.358"},
      {"equal times, two archives: the greater name",
       {{"NODELIST.A58", 5, true}, {"NODELIST.Z58", 5, true}},
       "NODELIST.Z58"},
      {"a later archive beats a plain list",
       {{"NODELIST.Z58", 6, true}, {"NODELIST.358", 5}},
       "NODELIST.Z58"},
  };
  // The sort and next_permutation must share this ordering. With another one the walk would not
  // start at the first permutation and would skip some orders.
  const auto by_name = [](const Candidate& a, const Candidate& b) { return a.name < b.name; };
  for (const auto& c : cases) {
    std::vector<Candidate> order;
    for (const Named& named : c.candidates) {
      // The second member is left empty in every candidate, so only the name, the time and the
      // archive mark can sway the choice.
      Candidate candidate{named.name, {}};
      candidate.issued = named.issued;
      candidate.archive = named.archive;
      order.push_back(candidate);
    }
    // next_permutation returns false once it wraps round to sorted order, so starting sorted
    // visits each order once: three candidates are tried in 3! = 6 orders. A choice that kept the
    // first or last of equals would fail in some of them.
    std::sort(order.begin(), order.end(), by_name);
    do {
      const std::optional<Candidate> chosen = ChooseNodelist(order);
      ASSERT_TRUE(chosen.has_value()) << c.what;
      EXPECT_EQ(chosen->name, c.chosen) << c.what;
    } while (std::next_permutation(order.begin(), order.end(), by_name));
  }
  // No candidates is an ordinary answer of none, kept apart as the loop above expects a choice in
  // each case.
  EXPECT_FALSE(ChooseNodelist({}).has_value());
}

}  // namespace
}  // namespace tabulon
