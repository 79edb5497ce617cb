/*
 * Builds the folder a nightly run reads, describes that run and inspects what it leaves behind. A
 * test calls WriteJob, starts a run with the options from JobIn, then looks at the folder with
 * HiddenEntries and StatOf. StalledPipe holds a run midway: its constructor fills the pipe and
 * Drain lets the run go on.
 */
#include "nightly_job/job_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace tabulon::testing {

namespace fs = std::filesystem;

void WriteJob(const fs::path& folder, const std::string& page_line, int nodes) {
  std::string nodelist =
      ";A Corvale Net nodelist for day 233\r\n"
      "Zone,7,Corvale_Zone,Some_Place,Zed_Coord,1-555-555-0001,9600,CM\r\n"
      "Host,700,Corvale_Net,Some_City,Hal_Host,1-555-555-0700,9600,CM\r\n";
  // With 3 nodes the lines begin ",1," to ",3,"; zero leaves only the three lines above.
  for (int node = 1; node <= nodes; ++node)
    nodelist +=
        "," + std::to_string(node) + ",Node_BBS,Some_Town,Sys_Op,1-555-555-0701,9600,CM\r\n";
  WriteFiles(folder, {{"tabulon.cfg", "Corvale Net\r\nnodelist\r\n" + page_line + "\r\n"},
                      {"header.txt", "<html>\r\n<body>\r\n"},
                      {"footer.txt", "</body>\r\n</html>\r\n"},
                      {"nodelist.233", nodelist}});
}

BatchOptions JobIn(const fs::path& folder) {
  BatchOptions options;
  options.directory = folder;
  options.arguments = {"tabulon.cfg"};
  return options;
}

std::vector<std::string> HiddenEntries(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // A folder that cannot be opened gives the end iterator, so the result is then empty.
  for (const auto& entry : fs::directory_iterator(folder, error))
    if (entry.path().filename().string().rfind('.', 0) == 0)
      names.push_back(entry.path().filename().string());
  return names;
}

struct stat StatOf(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) info = {};
  return info;
}

StalledPipe::StalledPipe() {
  // O_NONBLOCK makes the filling loop end with EAGAIN once the pipe is full, instead of hanging.
  if (pipe2(ends_, O_NONBLOCK | O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  const std::string block(65536, 'x');
  while (write(ends_[1], block.data(), block.size()) > 0) {
  }
  // The program's end blocks; the test's end only reads.
  fcntl(ends_[1], F_SETFL, 0);
  fcntl(ends_[0], F_SETFL, 0);
}

StalledPipe::~StalledPipe() {
  if (ends_[1] >= 0) close(ends_[1]);
  // The reader ends only when no copy of the writing end is open, and the reading end must outlive
  // it.
  if (reader_.joinable()) reader_.join();
  close(ends_[0]);
}

void StalledPipe::Drain() {
  // While the test held this end, the reader would never see the end of the pipe. Call Drain once
  // only: assigning over a joinable thread terminates the process.
  close(ends_[1]);
  ends_[1] = -1;
  reader_ = std::thread([fd = ends_[0]] {
    char buffer[65536];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
  });
}

bool TellsOfABreak(const std::string& err) {
  return err.starts_with("tabulon: stopped by SIG") &&
         err.find("; the page was not replaced\n") != std::string::npos;
}

bool AsRoot() { return geteuid() == 0; }

}  // namespace tabulon::testing
