// Small runs for the screen tests: their files, put on disk or in memory, and the
// screen, status and keys of the same run done in process, the expected screen.
#pragma once

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "run/run_sequence.h"
#include "support/in_process_run.h"
#include "support/temp_dir.h"

namespace tabulon::testing {

struct RunFiles {
  std::vector<std::pair<std::string, std::string>> files;  // name, bytes
  std::string argument = "SCREEN.CFG";
};

inline const char* const kLakesNodelist =
    ";A Lakeside test list\r\n"
    "Zone,3,Lakeside_Zone,Lake_Town,Ann_Lake,1-555-0300,9600,CM\r\n"
    "Host,310,Shore_Net,Shore_Town,Ben_Shore,1-555-0310,9600,CM\r\n"
    ",1,Pier_BBS,Shore_Town,Cal_Pier,1-555-0311,9600,CM\r\n"
    ",25,Dock_BBS,Shore_Town,Dee_Dock,1-555-0325,9600,CM\r\n"
    "Host,4,Bay_Net,Bay_Town,Eve_Bay,1-555-0304,9600,CM\r\n"
    ",7,Reef_BBS,Bay_Town,Fay_Reef,1-555-0307,9600,CM\r\n";

// A configuration, the templates and a nodelist; `network` is line 1.
inline RunFiles LakesRun(std::string nodelist = kLakesNodelist, std::string network = "Lakeside") {
  return {{{"SCREEN.CFG", network + "\r\nLAKES\r\nlakes.htm\r\n"},
           {"header.txt", "<html><body>\r\n"},
           {"footer.txt", "</body></html>\r\n"},
           {"LAKES.123", std::move(nodelist) + "\x1a"}}};
}

// The same run without one of its files.
inline RunFiles Without(RunFiles run, const std::string& name) {
  std::erase_if(run.files, [&](const auto& file) { return file.first == name; });
  return run;
}

inline void Install(const RunFiles& run, const std::filesystem::path& directory) {
  for (const auto& [name, bytes] : run.files) WriteFile(directory / name, bytes);
}

// The same run in process, on its files in memory; `folder` is what the memory calls its
// current folder, the real run's folder to compare with one.
inline std::unique_ptr<InProcessRun> RunInProcess(const RunFiles& run, int pending_break = 0,
                                                  const std::string& folder = "/memory") {
  auto result = std::make_unique<InProcessRun>();
  result->memory.SetCurrentFolder(folder);
  for (const auto& [name, bytes] : run.files) result->memory.AddFile(name, bytes);
  result->breaks.Record(pending_break);
  result->status = ConvertOnScreen(*result, run.argument);
  return result;
}

}  // namespace tabulon::testing
