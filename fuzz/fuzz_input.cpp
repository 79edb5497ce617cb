/*
 * Cuts the input front to back into four texts and lays them out as files for a run.
 */
#include "fuzz_input.h"

#include <array>

namespace tabulon::fuzz {

FuzzInput SplitInput(std::string_view bytes) {
  std::array<std::string, 4> pieces;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // The fourth piece takes all that is left, further separators included. With "a", one
    // separator and "b", the second pass finds no cut, so the last two pieces stay empty.
    const std::size_t cut =
        i + 1 < pieces.size() ? bytes.find(kPieceSeparator) : std::string_view::npos;
    pieces[i] = std::string(bytes.substr(0, cut));
    if (cut == std::string_view::npos) break;
    bytes.remove_prefix(cut + kPieceSeparator.size());
  }
  return FuzzInput{pieces[0], pieces[1], pieces[2], pieces[3]};
}

void PopulateFiles(const FuzzInput& input, MemoryFileSystem& files) {
  files.AddFile(kConfigurationName, input.configuration);
  files.AddFile("header.txt", input.header);
  files.AddFile("footer.txt", input.footer);
  files.AddFile(kNodelistName, input.nodelist);
  files.AddDirectory(kPageDirectory);
}

}  // namespace tabulon::fuzz
