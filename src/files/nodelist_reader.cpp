#include "files/nodelist_reader.h"

#include "common/failure.h"
#include "files/input_file.h"
#include "files/nodelist_choice.h"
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
  state.FoundNodelist = chosen ? Text(LTrim(RTrim(UCase(chosen->name)))) : Text();
}

void OpenNodelist(Session& session) {
  RunState& state = session.state;
  Text path = state.NodelistBase;
  AppendText(path, ".");
  AppendText(path, Right(state.FoundNodelist, 3));
  state.NodelistPath = std::move(path);
  std::unique_ptr<FileSource> source = OpenInputFile(session.platform.files, state.NodelistPath);
  // A path built from another file's extension can still name the old page.
  if (session.page.IsOldPage(source->id())) Raise(Error::kFileAlreadyOpen, state.NodelistPath);
  session.list_file.emplace(std::move(source), state.NodelistPath);
  session.list_line = 0;
}

void ReadListLine(Session& session) {
  ++session.list_line;
  session.list_file->ReadTextLine(session.state.CurrentLine);
}

}  // namespace tabulon
