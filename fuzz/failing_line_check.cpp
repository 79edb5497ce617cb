#include "failing_line_check.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/error.h"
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
  // The footer is copied only after the list was read to its end and the end-of-list checks
  // passed, and it may fail on its own: the list's cuts are run with a footer that copies
  // whole, so that a run that gets past the failing line completes or is refused whole.
  const TemplateCopy footer = CopiedTemplate(input.footer);
  const std::string footer_copied = footer.complete ? input.footer : std::string();
  const auto cut = [&](std::size_t count) {
    FuzzInput shorter = input;
    shorter.footer = footer_copied;
    shorter.nodelist.resize(count == 0 ? 0 : lines[count - 1].end);
    return shorter;
  };

  // A list read to its end without a failing line completes, or is refused whole (80:
  // no entry, or its checksum): a shorter list is no longer the list line 1 stated.
  const auto read_through = [](const RunOutcome& run) {
    return run.status == 0 || run.status == Number(Error::kDamagedNodelist);
  };
  // A list that states a checksum is refused whole when cut inside an entry, so that what
  // follows a failing line decides the ending: such lists are checked in CheckEnding.
  if (full.status == Number(Error::kDamagedNodelist) || IsPacked(input.nodelist) ||
      ChecksumOf(input.nodelist))
    return;
  if (!footer.complete) {
    FuzzInput whole_footer = input;
    whole_footer.footer = footer_copied;
    const RunOutcome without_failing_footer = RunOnce(whole_footer);
    if (without_failing_footer.status != full.status || without_failing_footer.written != page)
      return;  // the footer was read, so its own line failed, not one of the nodelist's
  }
  RunOutcome good = RunOnce(cut(0));
  if (!read_through(good)) return;  // the failure does not come from the nodelist's lines
  RunOutcome bad = RunOnce(cut(lines.size()));
  Expect(!read_through(bad), "nothing after the nodelist's first 0x1A changes the run");
  std::size_t good_lines = 0;
  std::size_t bad_lines = lines.size();
  while (bad_lines - good_lines > 1) {
    const std::size_t middle = good_lines + (bad_lines - good_lines) / 2;
    RunOutcome trial = RunOnce(cut(middle));
    if (read_through(trial)) {
      good_lines = middle;
      good = std::move(trial);
    } else {
      bad_lines = middle;
      bad = std::move(trial);
    }
  }
  Expect(bad.status == full.status && bad.written == page,
         "a run that fails on a line ends the same whatever follows that line");

  // The rows of the lines before the failing one: the page of those lines without its
  // closing lines, or, refused whole, what that run wrote before it removed its page.
  const FuzzInput before = cut(good_lines);
  std::string kept_page;
  if (good.status == 0) {
    const std::optional<std::string> good_page = FindPage(before, good);
    CheckCompletePage(before, good_page);
    const std::size_t closing =
        Joined(TableFootLines(kToday)).size() + Joined(CopiedTemplate(before.footer).lines).size();
    kept_page = good_page->substr(0, good_page->size() - closing);
  } else {
    Expect(good.written.has_value(), "a list refused whole was read into a new page");
    kept_page = *good.written;
  }
  const std::string_view kept = kept_page;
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
  if (IsPacked(input.nodelist)) return;  // the list read is an archive's member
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
