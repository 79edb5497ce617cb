#include "files/nodelist_reader.h"

#include "files/output_writer.h"
#include "files/session.h"

namespace tabulon {

void LocateNodelist(Session& session) {
  RunState& state = session.state;
  FileSystem& files = session.platform.files;
  Text pattern = state.NodelistBase;
  AppendText(pattern, ".*");
  // The page already exists by now and may share the nodelist's base name.
  const std::optional<FileId> page = files.Identify(EffectiveOutputName(state.OutputPath));
  session.concern = {pattern, 0};
  session.candidates = MatchCount{};
  const Text found = UCase(files.FindFirstMatch(pattern, page, &session.candidates));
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
}

void ReadListLine(Session& session) {
  RunState& state = session.state;
  ++session.concern.line;
  session.reader.ReadTextLine(state.ListFile, state.CurrentLine);
}

}  // namespace tabulon
