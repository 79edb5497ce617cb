#include "files/nodelist_reader.h"

#include "common/failure.h"
#include "files/session.h"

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
  const Text found =
      UCase(files.FindFirstMatch(pattern, session.page.Skips(), &session.candidates));
  state.FoundNodelist = Text(LTrim(RTrim(found)));
}

void OpenNodelist(Session& session) {
  RunState& state = session.state;
  Text path = state.NodelistBase;
  AppendText(path, ".");
  AppendText(path, Right(state.FoundNodelist, 3));
  state.NodelistPath = std::move(path);
  session.concern = {state.NodelistPath, 0};
  state.ListFile = session.reader.OpenTextFile(state.NodelistPath);
  // A path built from another file's extension can still name the old page.
  if (session.page.IsOldPage(session.platform.files.Identity(state.ListFile)))
    Raise(Error::kFileAlreadyOpen);
}

void ReadListLine(Session& session) {
  RunState& state = session.state;
  ++session.concern.line;
  session.reader.ReadTextLine(state.ListFile, state.CurrentLine);
}

}  // namespace tabulon
