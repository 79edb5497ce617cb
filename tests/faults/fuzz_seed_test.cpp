// The fuzzer's promises checked on its own seeds and on both real nodelists, in every
// build, so a seed that once broke one stays a test. A broken promise aborts.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "fuzz_input.h"
#include "one_run.h"
#include "support/temp_dir.h"

// The fuzzer's entry point, called here as a plain function. It is declared outside the namespace
// and with C linkage so that the name matches the one libFuzzer uses.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

void Replay(const std::string& bytes) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(FuzzSeeds, EverySeedEndsAsItShouldAndKeepsEveryPromise) {
  const std::map<std::string, int> expected_status = {
      {"complete-run.in", 0},
      {"control-bytes.in", 0},
      {"field-missing.in", 6},
      {"line-ends.in", 0},
      {"longest-lines.in", 0},
      {"node-with-keyword.in", 6},
      {"page-is-footer.in", 55},
      {"page-names-a-folder.in", 76},
      {"short-configuration.in", 62},
      {"wildcards.in", 64},
      {"checksum-stated.in", 0},
      {"checksum-wrong.in", 80},
      {"no-entry.in", 80},
      {"failing-line-long-footer.in", 6},
      {"footer-line-too-long.in", 5},
      {"checksum-lf-line-ends.in", 0},
  };
  // Counts the listed seeds found in the folder. File names there are unique, so a missing or
  // renamed seed leaves the count short of the table's size and fails the last check.
  std::size_t seen = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(TABULON_FUZZ_SEEDS)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const std::string bytes = ReadFile(entry.path());
    Replay(bytes);
    const auto status = expected_status.find(name);
    if (status == expected_status.end()) continue;  // a kept fuzz finding: its promises suffice
    // Replay hands back no status, so the same bytes are split and run a second time to compare
    // it.
    EXPECT_EQ(fuzz::RunOnce(fuzz::SplitInput(bytes)).status, status->second);
    ++seen;
  }
  EXPECT_EQ(seen, expected_status.size());
}

TEST(FuzzSeeds, RealNodelistsConvertAndKeepEveryPromise) {
  if (!fs::is_directory(TABULON_SHARED_NODELISTS))
    GTEST_SKIP() << "real nodelists not found at " << TABULON_SHARED_NODELISTS;
  const std::string separator(fuzz::kPieceSeparator);
  int lists = 0;
  for (const fs::directory_entry& folder : fs::directory_iterator(TABULON_SHARED_NODELISTS)) {
    // Lists are looked for one level down; files lying directly in the shared folder are passed
    // over.
    if (!folder.is_directory()) continue;
    for (const fs::directory_entry& list : fs::directory_iterator(folder.path())) {
      SCOPED_TRACE(list.path().string());
      // The pieces are joined in a fixed order: configuration, header, footer, nodelist. The same
      // bytes then serve both Replay and SplitInput.
      const std::string bytes = "Real Net\r\nnodelist\r\npages/nodes.html\r\n" + separator +
                                "<html><body>\r\n" + separator + "</body></html>\r\n" + separator +
                                ReadFile(list.path());
      Replay(bytes);
      EXPECT_EQ(fuzz::RunOnce(fuzz::SplitInput(bytes)).status, 0);
      ++lists;
    }
  }
  // Without this minimum, a folder that exists but holds no lists would pass with nothing
  // converted.
  EXPECT_GE(lists, 2);
}

}  // namespace
}  // namespace tabulon::testing
