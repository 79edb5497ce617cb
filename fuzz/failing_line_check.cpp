#include "failing_line_check.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "expect.h"
#include "outcome_checks.h"
#include "page_model.h"
#include "support/reference_lines.h"

namespace tabulon::fuzz {

using testing::ReferenceLine;
using testing::ReferenceLines;

void CheckFailingLine(const FuzzInput& input, const RunOutcome& full) {
  const std::optional<std::string>& page = full.written;
  const std::vector<ReferenceLine> lines = ReferenceLines(input.nodelist);
  const auto cut = [&](std::size_t count) {
    FuzzInput shorter = input;
    shorter.nodelist.resize(count == 0 ? 0 : lines[count - 1].end);
    return shorter;
  };

  RunOutcome good = RunOnce(cut(0));
  if (good.status != 0) return;  // the failure does not come from the nodelist's lines
  RunOutcome bad = RunOnce(cut(lines.size()));
  Expect(bad.status != 0, "nothing after the nodelist's first 0x1A changes the run");
  std::size_t good_lines = 0;
  std::size_t bad_lines = lines.size();
  while (bad_lines - good_lines > 1) {
    const std::size_t middle = good_lines + (bad_lines - good_lines) / 2;
    RunOutcome trial = RunOnce(cut(middle));
    if (trial.status == 0) {
      good_lines = middle;
      good = std::move(trial);
    } else {
      bad_lines = middle;
      bad = std::move(trial);
    }
  }
  Expect(bad.status == full.status && bad.written == page,
         "a run that fails on a line ends the same whatever follows that line");

  const FuzzInput before = cut(good_lines);
  const std::optional<std::string> good_page = FindPage(before, good);
  CheckCompletePage(before, good_page);
  const std::size_t closing =
      Joined(TableFootLines(kToday)).size() + Joined(CopiedTemplate(before.footer).lines).size();
  const std::string_view kept = std::string_view(*good_page).substr(0, good_page->size() - closing);
  // The page goes to its file a full buffer at a time, so what a failed run wrote is a
  // start of the rows of the lines before the failing one, followed at most by the zone
  // or host row that line finished before its node scan failed.
  const std::string_view written = page ? std::string_view(*page) : std::string_view();
  const std::string_view shared = written.substr(0, std::min(written.size(), kept.size()));
  Expect(kept.starts_with(shared), "the page keeps every row of the lines before the failing one");
  const std::string_view added = written.substr(shared.size());
  const auto starts_row = [added](std::string_view cell) {
    return added.starts_with(cell) || cell.starts_with(added);
  };
  const std::size_t line_end = added.find("\r\n");
  Expect(added.empty() || ((starts_row("<tr><td>Zone ") || starts_row("<tr><td>Host ")) &&
                           (line_end == std::string_view::npos || line_end + 2 == added.size())),
         "of the failing line the page holds at most the zone or host row before its node scan");
}

void CheckNoOverlongLineRead(const FuzzInput& input, const std::optional<std::string>& page) {
  bool overlong = false;
  for (const ReferenceLine& line : ReferenceLines(input.nodelist))
    overlong = overlong || line.bytes.size() > 32766;
  if (!overlong) return;
  FuzzInput without = input;
  without.nodelist.clear();
  Expect(FindPage(without, RunOnce(without)) == page,
         "a nodelist line longer than 32,766 bytes ends the run with 5");
}

}  // namespace tabulon::fuzz
