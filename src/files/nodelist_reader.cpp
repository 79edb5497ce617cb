#include "files/nodelist_reader.h"

#include <memory>
#include <string>

#include "common/failure.h"
#include "files/file_errors.h"
#include "files/file_names.h"
#include "files/input_file.h"
#include "files/nodelist_choice.h"
#include "files/nodelist_input.h"
#include "files/nodelist_issued.h"

namespace tabulon {

Text NodelistPattern(const RunState& state) {
  Text pattern = state.NodelistBase;
  AppendText(pattern, ".*");
  return pattern;
}

namespace {

// The folder of the candidates as it is on disk, with its slash ("" for the current one).
std::string FolderOnDisk(FileSystem& files, const RunState& state) {
  return ResolvePath(files, SplitPath(NodelistPattern(state)).directory);
}

// What an archive's member must match: what the search looked for.
std::string_view MemberPattern(const Text& pattern) { return SplitPath(pattern).name; }

}  // namespace

void LocateNodelist(FileSystem& files, BreakSignals& breaks, const ArchiveReader& archives,
                    const SearchSkips& skips, RunState& state, NodelistInHand& list) {
  const Text pattern = NodelistPattern(state);
  // The old and the new page may share the nodelist's base name; neither is a nodelist.
  list.passed_over.clear();
  list.candidates = FindCandidates(files, pattern, skips, &list.passed_over);
  const std::string folder = FolderOnDisk(files, state);
  for (Candidate& candidate : list.candidates)
    ReadIssueTime(files, breaks, archives, folder + candidate.name, MemberPattern(pattern),
                  candidate);
  const std::optional<Candidate> chosen = ChooseNodelist(list.candidates);
  list.chosen_on_disk = chosen ? chosen->name : Text();
  state.NodelistPath.clear();
  if (chosen) state.NodelistPath = Text(SplitPath(state.NodelistBase).directory) + chosen->name;
}

void OpenNodelist(FileSystem& files, BreakSignals& breaks, const ArchiveReader& archives,
                  const OutputPage& page, RunState& state, NodelistInHand& list) {
  if (state.NodelistPath.empty()) {
    // Nothing matched: what failed is the search.
    const Text pattern = NodelistPattern(state);
    RaiseNotFound(files, pattern, FolderOnDisk(files, state) + Text(SplitPath(pattern).name),
                  "no file matches");
  }
  const Text& opened = state.NodelistPath;
  // The file read is the one chosen, by the name the folder gave it.
  std::unique_ptr<FileSource> source =
      OpenNamedFile(files, breaks, FolderOnDisk(files, state) + list.chosen_on_disk, opened);
  if (page.IsOldPage(source->id())) Raise(Error::kFileAlreadyOpen, opened);
  // Another file under the name since the search (a link put in its place) is not read.
  for (const Candidate& candidate : list.candidates)
    if (candidate.name == list.chosen_on_disk && candidate.stat.id != source->id())
      Raise(Error::kDamagedNodelist, opened, "replaced after it was chosen");
  auto input = std::make_unique<NodelistInput>(std::move(source), opened,
                                               MemberPattern(NodelistPattern(state)), archives);
  list.member = input->member() != nullptr ? input->member()->name() : Text();
  list.file.emplace(std::move(input), opened);
  list.line = 0;
  MakeEntryRoom(state);
}

void ReadListLine(RunState& state, NodelistInHand& list) {
  ++list.line;
  list.file->lines().ReadTextLine(state.CurrentLine);
}

namespace {

void CheckChecksum(const RunState& state, const NodelistInput& input) {
  const NodelistChecksum& checksum = input.checksum();
  if (checksum.Matches()) return;
  // The value with CR LF line ends, as the list is distributed and its checksum made.
  Raise(Error::kDamagedNodelist, state.NodelistPath,
        "its data give checksum " + std::to_string(checksum.computed_crlf()) + ", line 1 states " +
            std::to_string(*checksum.stated()));
}

}  // namespace

void RefuseIfCut(const RunState& state, NodelistInHand& list) {
  if (!list.file) return;
  NodelistInput& input = list.file->input();
  if (!input.checksum().stated()) return;
  input.ReadToEnd();
  CheckChecksum(state, input);
}

void CheckWholeNodelist(const RunState& state, NodelistInHand& list, std::int64_t entry_rows) {
  NodelistInput& input = list.file->input();
  const Text& path = state.NodelistPath;
  // An archive's own checks come at its member's end, past any data after the 0x1A.
  if (input.member() != nullptr) input.ReadToEnd();
  if (input.Stamp() != input.opened())
    Raise(Error::kDamagedNodelist, path, "changed while it was read");
  CheckChecksum(state, input);
  if (entry_rows == 0) Raise(Error::kDamagedNodelist, path, "no zone, host or node entry");
}

}  // namespace tabulon
