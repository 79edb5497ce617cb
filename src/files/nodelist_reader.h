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
  std::vector<Candidate> candidates;    // every file the nodelist search matched
  Text chosen_on_disk;                  // the one of them read, its name as on disk
  std::vector<PassedOver> passed_over;  // the links the search would not follow
  Text member;  // the archive member read, as the archive names it; empty for a plain list
  std::optional<ListFile> file;  // the nodelist while it is read
  std::int64_t line = 0;         // the 1-based number of the last line read
};

// The pattern the nodelist is searched by: NodelistBase + ".*".
Text NodelistPattern(const RunState& state);

// The candidates = every file matching NodelistPattern, passing over `skips` (the old
// and the new page) and the links the run may not trust (kept in `list` to be told),
// each timed by when its list was issued; NodelistPath = NodelistBase's folder part and
// the name on disk of the newest of them, empty when there is none.
void LocateNodelist(FileSystem& files, BreakSignals& breaks, const ArchiveReader& archives,
                    const SearchSkips& skips, RunState& state, NodelistInHand& list);
// Opens the chosen candidate by its own name, or the member of the archive it is, read by
// `archives`; with none, 53 (76 when the folder is not there) naming the pattern. Error 55
// (File already open) when it is the old page of `page`.
void OpenNodelist(FileSystem& files, BreakSignals& breaks, const ArchiveReader& archives,
                  const OutputPage& page, RunState& state, NodelistInHand& list);
// CurrentLine = the next line of the nodelist; the list's line number counts it.
void ReadListLine(RunState& state, NodelistInHand& list);
// After the last line: an archive whose member fails its own checks to its end, a list
// that changed while it was read, whose data do not give the checksum its first line
// states, or that gave no zone, host or node row (`entry_rows`) is damaged (80), so that
// it never replaces the page.
void CheckWholeNodelist(const RunState& state, NodelistInHand& list, std::int64_t entry_rows);
// After an entry of the list failed to scan: reads the rest of the list, and a list
// whose data do not give the checksum its first line states is damaged (80), a cut or
// broken download rather than a bad entry. Returns when the checksum holds or there is none.
void RefuseIfCut(const RunState& state, NodelistInHand& list);

}  // namespace tabulon
