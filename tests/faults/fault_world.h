// The files of one run in a real directory, a generated nodelist of any length, and
// the run itself in process, with that directory as the current one.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "support/child_process.h"
#include "support/in_process_run.h"

namespace tabulon::testing {

inline constexpr std::string_view kFaultHeader = "<html>\r\n<body>\r\n<h1>Corvale Net</h1>\r\n";
inline constexpr std::string_view kFaultFooter = "</body>\r\n</html>\r\n";

// Nodes enough for a page of more than four of the writer's buffers, so that the
// page's first writes come in the middle of the rows.
inline constexpr int kNodesOfSeveralWrites = 12000;

// A zone, a host and `nodes` plain node lines with CR LF ends; `end_marker` adds the
// final 0x1A that distribution nodelists carry.
std::string GeneratedNodelist(int nodes, bool end_marker = false);

// Writes tabulon.cfg naming `output_path` as the page and "nodelist" as the base,
// header.txt, footer.txt and nodelist.233 into `directory`.
void WriteRunFiles(const std::filesystem::path& directory, std::string_view output_path,
                   std::string_view nodelist);

// RunConversion for "tabulon.cfg" on the run's platform, with `directory` as the
// current directory while it runs.
void RunIn(const std::filesystem::path& directory, InProcessRun& run);

// The page of an undisturbed run on `nodelist`, in a directory of its own.
std::string UndisturbedPage(std::string_view nodelist);

// True when `page` ends exactly after a CR LF, or is empty.
bool EndsWithWholeLine(std::string_view page);

}  // namespace tabulon::testing
