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
  const Text found = UCase(files.FindFirstMatch(pattern, page));
  state.FoundNodelist = Text(LTrim(RTrim(found)));
}

void OpenNodelist(Session& session) {
  RunState& state = session.state;
  Text path = state.NodelistBase;
  AppendText(path, ".");
  AppendText(path, Right(state.FoundNodelist, 3));
  state.NodelistPath = std::move(path);
  state.ListFile = session.reader.OpenTextFile(state.NodelistPath);
}

void ReadListLine(Session& session) {
  RunState& state = session.state;
  session.reader.ReadTextLine(state.ListFile, state.CurrentLine);
}

}  // namespace tabulon
