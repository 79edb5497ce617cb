// Starts a program in a given folder, with standard input from /dev/null and its output
// in files, and waits for it: how the browser check runs the converter and Chromium.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tabulon::testing {

struct ProgramRun {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::filesystem::path directory;
  std::filesystem::path stdout_file;
  std::filesystem::path stderr_file;
};

// The exit status, 128 + n when signal n ended the program, or -1 when it could not be
// started. The program runs in a session of its own, without a controlling terminal.
int RunProgram(const ProgramRun& run);

}  // namespace tabulon::testing
