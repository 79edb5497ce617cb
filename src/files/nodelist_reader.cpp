#include "files/nodelist_reader.h"

#include <memory>
#include <string>

#include "common/failure.h"
#include "files/handle_source.h"
#include "files/nodelist_choice.h"
#include "files/session.h"
#include "platform/wildcard.h"

namespace tabulon {

Text NodelistPattern(const RunState& state) {
  Text pattern = state.NodelistBase;
  AppendText(pattern, ".*");
  return pattern;
}

void LocateNodelist(Session& session) {
  RunState& state = session.state;
  FileSystem& files = session.platform.files;
  const Text pattern = NodelistPattern(state);
  session.concern = {pattern, 0};
  session.candidates = MatchCount{};
  // The old and the new page may share the nodelist's base name; neither is a nodelist.
  files.FindFirstMatch(pattern, session.page.Skips(), &session.candidates);
  const MatchedFile* const newest = ChooseNewest(session.candidates.matches);
  session.chosen_on_disk = newest != nullptr ? newest->name : Text();
  state.FoundNodelist = Text(LTrim(RTrim(UCase(session.chosen_on_disk))));
}

void OpenNodelist(Session& session) {
  RunState& state = session.state;
  Text path = state.NodelistBase;
  AppendText(path, ".");
  AppendText(path, Right(state.FoundNodelist, 3));
  state.NodelistPath = std::move(path);
  session.concern = {state.NodelistPath, 0};
  FileSystem& files = session.platform.files;
  state.ListFile = files.Open(state.NodelistPath);
  // A path built from another file's extension can still name the old page.
  if (session.page.IsOldPage(files.Identity(state.ListFile))) Raise(Error::kFileAlreadyOpen);
  // An archive's member must match what the search looked for.
  const Text pattern = NodelistPattern(state);
  session.nodelist =
      std::make_unique<NodelistInput>(std::make_unique<HandleSource>(files, state.ListFile),
                                      state.NodelistPath, SplitPath(pattern).name);
  session.reader.ReadThrough(state.ListFile, *session.nodelist);
}

void ReadListLine(Session& session) {
  RunState& state = session.state;
  ++session.concern.line;
  session.reader.ReadTextLine(state.ListFile, state.CurrentLine);
}

namespace {

void CheckChecksum(Session& session) {
  const NodelistChecksum& checksum = session.nodelist->checksum();
  if (checksum.Matches()) return;
  session.concern = {session.state.NodelistPath, 0};  // the check is of the whole list
  Raise(Error::kDamagedNodelist, session.state.NodelistPath,
        "its data give checksum " + std::to_string(checksum.computed()) + ", line 1 states " +
            std::to_string(*checksum.stated()));
}

}  // namespace

void RefuseIfCut(Session& session) {
  if (!session.nodelist || !session.nodelist->checksum().stated()) return;
  std::string rest(64 * 1024, '\0');
  while (session.nodelist->Read(rest.data(), rest.size()) > 0) {
  }
  CheckChecksum(session);
}

void CheckWholeNodelist(Session& session) {
  const NodelistInput& input = *session.nodelist;
  const Text& path = session.state.NodelistPath;
  session.concern = {path, 0};  // the checks are of the whole list, no line of it
  if (session.nodelist->Stamp() != input.opened())
    Raise(Error::kDamagedNodelist, path, "changed while it was read");
  CheckChecksum(session);
  const RowCounts& rows = session.rows;
  if (rows.zone + rows.host + rows.node == 0)
    Raise(Error::kDamagedNodelist, path, "no zone, host or node entry");
}

}  // namespace tabulon
