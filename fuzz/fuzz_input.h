// How one fuzz input becomes a run: its bytes split into the configuration file,
// header.txt, footer.txt and the nodelist, and the in-memory world they live in.
#pragma once

#include <string>
#include <string_view>

#include "support/memory_file_system.h"

namespace tabulon::fuzz {

// Stands between the pieces of an input; the seeds and the dictionary use it too.
inline constexpr std::string_view kPieceSeparator = "\n=%=\n";

inline constexpr std::string_view kConfigurationName = "tabulon.cfg";
inline constexpr std::string_view kNodelistName = "nodelist.233";
inline constexpr std::string_view kPageDirectory = "pages";

struct FuzzInput {
  std::string configuration;
  std::string header;
  std::string footer;
  std::string nodelist;
};

// Splits at the first three separators; pieces without one stay empty.
FuzzInput SplitInput(std::string_view bytes);

// The world of one run: the four files in the current directory and an empty
// directory for pages, in this order.
void PopulateFiles(const FuzzInput& input, MemoryFileSystem& files);

}  // namespace tabulon::fuzz
