#include "faults/fault_world.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/platform.h"
#include "platform/posix_file_system.h"
#include "run/run_sequence.h"
#include "support/temp_dir.h"

namespace tabulon::testing {

std::string GeneratedNodelist(int nodes, bool end_marker) {
  std::string list = ";A Corvale Net nodelist, generated\r\n";
  list += "Zone,7,Corvale_Zone,Some_Place,Zed_Coord,1-555-555-0001,9600,CM\r\n";
  list += "Host,700,Corvale_Net,Some_City,Hal_Host,1-555-555-0700,9600,CM\r\n";
  for (int node = 1; node <= nodes; ++node) {
    const std::string number = std::to_string(node);
    list += "," + number + ",Node_BBS_" + number + ",Some_Town,Sys_Op_" + number + ",1-555-" + number + ",9600,CM\r\n";
  }
  if (end_marker) list += '\x1a';
  return list;
}

void WriteRunFiles(const std::filesystem::path& directory, std::string_view output_path, std::string_view nodelist) {
  WriteFile(directory / "tabulon.cfg", "Corvale Net\r\nnodelist\r\n" + std::string(output_path) + "\r\n");
  WriteFile(directory / "header.txt", kFaultHeader);
  WriteFile(directory / "footer.txt", kFaultFooter);
  WriteFile(directory / "nodelist.233", nodelist);
}

std::string UndisturbedPage(std::string_view nodelist) {
  TempDir dir;
  WriteRunFiles(dir.path(), "nodes.html", nodelist);
  PosixFileSystem files;
  InProcessRun run;
  RunIn(dir.path(), files, run);
  EXPECT_EQ(run.status, 0);
  return ReadFile(dir / "nodes.html");
}

void RunIn(const std::filesystem::path& directory, FileSystem& files, InProcessRun& run) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  FixedClock clock;
  Platform platform{files, run.screen, run.keyboard, clock};
  try {
    run.status = RunConversion(platform, "tabulon.cfg");
  } catch (...) {
    std::filesystem::current_path(before);
    throw;
  }
  std::filesystem::current_path(before);
}

ChildRun InChild(const std::function<ChildRun()>& body) {
  int channel[2];
  if (pipe(channel) != 0) return {-1, "pipe failed"};
  const pid_t child = fork();
  if (child < 0) return {-1, "fork failed"};
  if (child == 0) {
    close(channel[0]);
    ChildRun result;
    try {
      result = body();
    } catch (const std::exception& e) {
      result = {-1, e.what()};
    }
    const std::string message = std::to_string(result.status) + "\n" + result.page;
    for (std::size_t sent = 0; sent < message.size();) {
      const ssize_t n = write(channel[1], message.data() + sent, message.size() - sent);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(channel[1]);
  std::string message;
  char buffer[4096];
  for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) message.append(buffer, static_cast<std::size_t>(n));
  close(channel[0]);
  int ignored = 0;
  waitpid(child, &ignored, 0);
  const std::size_t cut = message.find('\n');
  if (cut == std::string::npos) return {-1, "the child died without an answer"};
  return {std::stoi(message.substr(0, cut)), message.substr(cut + 1)};
}

bool EndsWithWholeLine(std::string_view page) { return page.empty() || page.ends_with("\r\n"); }

}  // namespace tabulon::testing
