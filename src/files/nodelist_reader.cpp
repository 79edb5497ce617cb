#include "files/nodelist_reader.h"

#include <memory>
#include <string>

#include "common/failure.h"
#include "files/file_names.h"
#include "files/input_file.h"
#include "files/nodelist_choice.h"
#include "files/nodelist_input.h"

namespace tabulon {

Text NodelistPattern(const RunState& state) {
  Text pattern = state.NodelistBase;
  AppendText(pattern, ".*");
  return pattern;
}

void LocateNodelist(FileSystem& files, const SearchSkips& skips, RunState& state,
                    NodelistInHand& list) {
  // The old and the new page may share the nodelist's base name; neither is a nodelist.
  list.candidates = FindCandidates(files, NodelistPattern(state), skips);
  const std::optional<Candidate> chosen = ChooseNodelist(list.candidates);
  list.chosen_on_disk = chosen ? chosen->name : Text();
  state.FoundNodelist = Text(LTrim(RTrim(UCase(list.chosen_on_disk))));
}

void OpenNodelist(FileSystem& files, BreakSignals& breaks, const OutputPage& page, RunState& state,
                  NodelistInHand& list, const ArchiveReader& archives) {
  Text path = state.NodelistBase;
  AppendText(path, ".");
  AppendText(path, Right(state.FoundNodelist, 3));
  state.NodelistPath = std::move(path);
  std::unique_ptr<FileSource> source;
  try {
    source = OpenInputFile(files, breaks, state.NodelistPath);
  } catch (const Failure& failure) {
    // When the search found nothing, the path names no file: what failed is the search.
    if (!state.FoundNodelist.empty()) throw;
    throw Failure(failure.error(), NodelistPattern(state), failure.detail());
  }
  const Text& opened = state.NodelistPath;
  // A path built from another file's extension can still name the old page.
  if (page.IsOldPage(source->id())) Raise(Error::kFileAlreadyOpen, opened);
  // An archive's member must match what the search looked for.
  list.file.emplace(
      std::make_unique<NodelistInput>(std::move(source), opened,
                                      SplitPath(NodelistPattern(state)).name, archives),
      opened);
  list.line = 0;
}

void ReadListLine(RunState& state, NodelistInHand& list) {
  ++list.line;
  list.file->lines().ReadTextLine(state.CurrentLine);
}

namespace {

void CheckChecksum(const RunState& state, const NodelistInput& input) {
  const NodelistChecksum& checksum = input.checksum();
  if (checksum.Matches()) return;
  Raise(Error::kDamagedNodelist, state.NodelistPath,
        "its data give checksum " + std::to_string(checksum.computed()) + ", line 1 states " +
            std::to_string(*checksum.stated()));
}

}  // namespace

void RefuseIfCut(const RunState& state, NodelistInHand& list) {
  if (!list.file) return;
  NodelistInput& input = list.file->input();
  if (!input.checksum().stated()) return;
  std::string rest(kReadBlockSize, '\0');
  while (input.Read(rest.data(), rest.size()) > 0) {
  }
  CheckChecksum(state, input);
}

void CheckWholeNodelist(const RunState& state, NodelistInHand& list, std::int64_t entry_rows) {
  NodelistInput& input = list.file->input();
  const Text& path = state.NodelistPath;
  if (input.Stamp() != input.opened())
    Raise(Error::kDamagedNodelist, path, "changed while it was read");
  CheckChecksum(state, input);
  if (entry_rows == 0) Raise(Error::kDamagedNodelist, path, "no zone, host or node entry");
}

}  // namespace tabulon
