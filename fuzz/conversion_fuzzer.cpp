// The fuzz target: arbitrary bytes become a configuration file, two templates and a
// nodelist; one whole run on the in-memory platform must keep every promise.

#include <cstddef>
#include <cstdint>

#include "failing_line_check.h"
#include "fuzz_input.h"
#include "one_run.h"
#include "outcome_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tabulon::fuzz;
  const FuzzInput input = SplitInput({reinterpret_cast<const char*>(data), size});
  const RunOutcome outcome = RunOnce(input);
  CheckEnding(input, outcome);
  const std::optional<std::string> page = FindPage(input, outcome);
  CheckScreen(input, outcome);
  if (outcome.status == 0) {
    CheckCompletePage(input, page);
    CheckWholeList(input, page);
    CheckNoOverlongLineRead(input, page);
  } else {
    CheckFailedPage(input, outcome.written);
    CheckFailingLine(input, outcome);
  }
  return 0;
}
