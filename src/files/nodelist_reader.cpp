#include "files/nodelist_reader.h"

#include <memory>
#include <string>

#include "common/failure.h"
#include "files/file_names.h"
#include "files/input_file.h"
#include "files/nodelist_choice.h"
#include "files/nodelist_input.h"
#include "files/session.h"

namespace tabulon {

Text NodelistPattern(const RunState& state) {
  Text pattern = state.NodelistBase;
  AppendText(pattern, ".*");
  return pattern;
}

void LocateNodelist(Session& session) {
  RunState& state = session.state;
  // The old and the new page may share the nodelist's base name; neither is a nodelist.
  session.candidates =
      FindCandidates(session.platform.files, NodelistPattern(state), session.page.Skips());
  const std::optional<Candidate> chosen = ChooseNodelist(session.candidates);
  session.chosen_on_disk = chosen ? chosen->name : Text();
  state.FoundNodelist = Text(LTrim(RTrim(UCase(session.chosen_on_disk))));
}

void OpenNodelist(Session& session) {
  RunState& state = session.state;
  Text path = state.NodelistBase;
  AppendText(path, ".");
  AppendText(path, Right(state.FoundNodelist, 3));
  state.NodelistPath = std::move(path);
  std::unique_ptr<FileSource> source;
  try {
    source = OpenInputFile(session.platform.files, state.NodelistPath);
  } catch (const Failure& failure) {
    // When the search found nothing, the path names no file: what failed is the search.
    if (!state.FoundNodelist.empty()) throw;
    throw Failure(failure.error(), NodelistPattern(state), failure.detail());
  }
  const Text& opened = state.NodelistPath;
  // A path built from another file's extension can still name the old page.
  if (session.page.IsOldPage(source->id())) Raise(Error::kFileAlreadyOpen, opened);
  // An archive's member must match what the search looked for.
  session.list_file.emplace(std::make_unique<NodelistInput>(std::move(source), opened,
                                                            SplitPath(NodelistPattern(state)).name),
                            opened);
  session.list_line = 0;
  MakeEntryRoom(state);
}

void ReadListLine(Session& session) {
  ++session.list_line;
  session.list_file->ReadTextLine(session.state.CurrentLine);
}

namespace {

// What the reader of the nodelist reads: the file, or the member of the archive it is.
NodelistInput& Input(Session& session) {
  return static_cast<NodelistInput&>(session.list_file->source());
}

void CheckChecksum(Session& session) {
  const NodelistChecksum& checksum = Input(session).checksum();
  if (checksum.Matches()) return;
  Raise(Error::kDamagedNodelist, session.state.NodelistPath,
        "its data give checksum " + std::to_string(checksum.computed()) + ", line 1 states " +
            std::to_string(*checksum.stated()));
}

}  // namespace

void RefuseIfCut(Session& session) {
  if (!session.list_file || !Input(session).checksum().stated()) return;
  std::string rest(64 * 1024, '\0');
  while (Input(session).Read(rest.data(), rest.size()) > 0) {
  }
  CheckChecksum(session);
}

void CheckWholeNodelist(Session& session) {
  NodelistInput& input = Input(session);
  const Text& path = session.state.NodelistPath;
  if (input.Stamp() != input.opened())
    Raise(Error::kDamagedNodelist, path, "changed while it was read");
  CheckChecksum(session);
  const RowCounts& rows = session.rows;
  if (rows.zone + rows.host + rows.node == 0)
    Raise(Error::kDamagedNodelist, path, "no zone, host or node entry");
}

}  // namespace tabulon
