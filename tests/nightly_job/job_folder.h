// A nightly job's folder for the built program: the configuration, the templates and
// a nodelist of invented nodes, the page's folder, and a standard output that stalls.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/batch_process.h"
#include "support/temp_dir.h"

namespace tabulon::testing {

// The run's folder holds tabulon.cfg, header.txt, footer.txt and nodelist.233 (`nodes`
// node lines); the configuration's line 3 is `page_line`.
void WriteJob(const std::filesystem::path& folder, const std::string& page_line, int nodes = 3);
// The program run in `folder` with "tabulon.cfg".
BatchOptions JobIn(const std::filesystem::path& folder);

// The names in `folder` that begin with a dot: the hidden pages a run leaves.
std::vector<std::string> HiddenEntries(const std::filesystem::path& folder);
// The file's stat; all zero when it cannot be had.
struct stat StatOf(const std::filesystem::path& path);

// A pipe already full before the run starts: the program's first line of log blocks
// until the test drains it.
class StalledPipe {
 public:
  StalledPipe();
  ~StalledPipe();
  StalledPipe(const StalledPipe&) = delete;
  StalledPipe& operator=(const StalledPipe&) = delete;

  int write_end() const { return ends_[1]; }
  // Gives up the test's own writing end (the program holds its copy) and reads
  // everything in a thread of its own until the program ends.
  void Drain();

 private:
  int ends_[2] = {-1, -1};
  std::thread reader_;
};

// True when `err`, a run's standard error, tells that a signal stopped the run.
bool TellsOfABreak(const std::string& err);

// True when the tests run as root; the root-only tests skip otherwise.
bool AsRoot();

}  // namespace tabulon::testing
