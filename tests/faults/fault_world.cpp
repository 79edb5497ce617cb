/*
 * Builds the input files of a conversion in a directory and runs the conversion there in process.
 * UndisturbedPage chains these steps in a fresh directory and returns the page, which tests
 * compare with that of a disturbed run.
 */
#include "faults/fault_world.h"

#include <gtest/gtest.h>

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
    // A plain node has an empty keyword field, hence the leading comma: node 2 starts
    // ",2,Node_BBS_2" and has the phone number 1-555-2.
    list += "," + number + ",Node_BBS_" + number + ",Some_Town,Sys_Op_" + number + ",1-555-" +
            number + ",9600,CM\r\n";
  }
  if (end_marker) list += '\x1a';
  return list;
}

void WriteRunFiles(const std::filesystem::path& directory, std::string_view output_path,
                   std::string_view nodelist) {
  WriteFile(directory / "tabulon.cfg",
            "Corvale Net\r\nnodelist\r\n" + std::string(output_path) + "\r\n");
  WriteFile(directory / "header.txt", kFaultHeader);
  WriteFile(directory / "footer.txt", kFaultFooter);
  WriteFile(directory / "nodelist.233", nodelist);
}

std::string UndisturbedPage(std::string_view nodelist) {
  TempDir dir;
  WriteRunFiles(dir.path(), "nodes.html", nodelist);
  PosixFileSystem files;
  InProcessRun run(files);
  RunIn(dir.path(), run);
  // ASSERT_EQ cannot stand in a function that returns a value, so a bad status is recorded and the
  // page is still read.
  EXPECT_EQ(run.status, 0);
  return ReadFile(dir / "nodes.html");
}

void RunIn(const std::filesystem::path& directory, InProcessRun& run) {
  // The current directory belongs to the whole process, so it is put back on both ways out;
  // otherwise a conversion that throws would leave later tests in the wrong directory.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  try {
    run.status = ConvertOnScreen(run, "tabulon.cfg");
  } catch (...) {
    std::filesystem::current_path(before);
    throw;
  }
  std::filesystem::current_path(before);
}

bool EndsWithWholeLine(std::string_view page) { return page.empty() || page.ends_with("\r\n"); }

}  // namespace tabulon::testing
