// Finding the current nodelist by its base name with any extension, opening it, and
// reading it one line at a time into CurrentLine.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "common/run_state.h"
#include "files/nodelist_input.h"
#include "files/nodelist_search.h"
#include "files/output_page.h"
#include "files/text_file_reader.h"
#include "platform/file_system.h"

namespace tabulon {

class ArchiveReader;

// The nodelist open for reading: its lines, and the input they come from (the file or
// the member of the archive it is, with the checksum of the bytes read so far).
class ListFile {
 public:
  // `named` is the file a failure of a line names.
  ListFile(std::unique_ptr<NodelistInput> input, std::string_view named)
      : input_(*input), lines_(std::move(input), named) {}

  TextFileReader& lines() { return lines_; }
  NodelistInput& input() { return input_; }

 private:
  NodelistInput& input_;  // owned by lines_, which reads it
  TextFileReader lines_;
};

// What a run holds of its nodelist: what the search found, and the list while it is read.
struct NodelistInHand {
  std::vector<Candidate> candidates;  // every file the nodelist search matched
  Text chosen_on_disk;                // the one of them read, its name as on disk
  std::optional<ListFile> file;       // the nodelist while it is read
  std::int64_t line = 0;              // the 1-based number of the last line read
};

// The pattern the nodelist is searched by: NodelistBase + ".*".
Text NodelistPattern(const RunState& state);

// The candidates = every file matching NodelistPattern, passing over `skips` (the old
// and the new page); FoundNodelist = the upper-cased name of the newest of them.
void LocateNodelist(FileSystem& files, const SearchSkips& skips, RunState& state,
                    NodelistInHand& list);
// NodelistPath = NodelistBase + "." + the last three bytes of FoundNodelist; opens it,
// or the member of the archive it is, read by `archives`. Error 55 (File already open) when it is
// the old page of `page`.
void OpenNodelist(FileSystem& files, BreakSignals& breaks, const OutputPage& page, RunState& state,
                  NodelistInHand& list, const ArchiveReader& archives);
// CurrentLine = the next line of the nodelist; the list's line number counts it.
void ReadListLine(RunState& state, NodelistInHand& list);
// After the last line: a list that changed while it was read, whose data do not give
// the checksum its first line states, or that gave no zone, host or node row
// (`entry_rows`) is damaged (80), so that it never replaces the page.
void CheckWholeNodelist(const RunState& state, NodelistInHand& list, std::int64_t entry_rows);
// After an entry of the list failed to scan: reads the rest of the list, and a list
// whose data do not give the checksum its first line states is damaged (80), a cut or
// broken download rather than a bad entry. Returns when the checksum holds or there is none.
void RefuseIfCut(const RunState& state, NodelistInHand& list);

}  // namespace tabulon
