#include "files/nodelist_reader.h"

#include <memory>
#include <string>

#include "common/failure.h"
#include "files/file_names.h"
#include "files/input_file.h"
#include "files/nodelist_choice.h"
#include "files/nodelist_input.h"
#include "files/nodelist_issued.h"
#include "files/session.h"

namespace tabulon {

Text NodelistPattern(const RunState& state) {
  Text pattern = state.NodelistBase;
  AppendText(pattern, ".*");
  return pattern;
}

namespace {

// The folder of the candidates as it is on disk, with its slash ("" for the current one).
std::string FolderOnDisk(Session& session) {
  return ResolvePath(session.platform.files, SplitPath(NodelistPattern(session.state)).directory);
}

// What an archive's member must match: what the search looked for.
std::string_view MemberPattern(const Text& pattern) { return SplitPath(pattern).name; }

}  // namespace

void LocateNodelist(Session& session) {
  RunState& state = session.state;
  const Text pattern = NodelistPattern(state);
  // The old and the new page may share the nodelist's base name; neither is a nodelist.
  session.passed_over.clear();
  session.candidates =
      FindCandidates(session.platform.files, pattern, session.page.Skips(), &session.passed_over);
  const std::string folder = FolderOnDisk(session);
  for (Candidate& candidate : session.candidates)
    ReadIssueTime(session.platform.files, folder + candidate.name, MemberPattern(pattern),
                  candidate);
  const std::optional<Candidate> chosen = ChooseNodelist(session.candidates);
  session.chosen_on_disk = chosen ? chosen->name : Text();
  state.NodelistPath.clear();
  if (chosen) state.NodelistPath = Text(SplitPath(state.NodelistBase).directory) + chosen->name;
}

void OpenNodelist(Session& session) {
  RunState& state = session.state;
  FileSystem& files = session.platform.files;
  if (state.NodelistPath.empty()) {
    // Nothing matched: what failed is the search.
    const Text pattern = NodelistPattern(state);
    Raise(DirectoryExists(files, SplitPath(pattern).directory) ? Error::kFileNotFound
                                                               : Error::kPathNotFound,
          pattern);
  }
  const Text& opened = state.NodelistPath;
  // The file read is the one chosen, by the name the folder gave it.
  std::unique_ptr<FileSource> source =
      OpenNamedFile(files, FolderOnDisk(session) + session.chosen_on_disk, opened);
  if (session.page.IsOldPage(source->id())) Raise(Error::kFileAlreadyOpen, opened);
  // Another file under the name since the search (a link put in its place) is not read.
  for (const Candidate& candidate : session.candidates)
    if (candidate.name == session.chosen_on_disk && candidate.stat.id != source->id())
      Raise(Error::kDamagedNodelist, opened, "replaced after it was chosen");
  auto input = std::make_unique<NodelistInput>(std::move(source), opened,
                                               MemberPattern(NodelistPattern(state)));
  session.list_member = input->member() != nullptr ? input->member()->name() : Text();
  session.list_file.emplace(std::move(input), opened);
  session.list_line = 0;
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
  // The value with CR LF line ends, as the list is distributed and its checksum made.
  Raise(Error::kDamagedNodelist, session.state.NodelistPath,
        "its data give checksum " + std::to_string(checksum.computed_crlf()) + ", line 1 states " +
            std::to_string(*checksum.stated()));
}

}  // namespace

void RefuseIfCut(Session& session) {
  if (!session.list_file || !Input(session).checksum().stated()) return;
  Input(session).ReadToEnd();
  CheckChecksum(session);
}

void CheckWholeNodelist(Session& session) {
  NodelistInput& input = Input(session);
  const Text& path = session.state.NodelistPath;
  // An archive's own checks come at its member's end, past any data after the 0x1A.
  if (input.member() != nullptr) input.ReadToEnd();
  if (input.Stamp() != input.opened())
    Raise(Error::kDamagedNodelist, path, "changed while it was read");
  CheckChecksum(session);
  const RowCounts& rows = session.rows;
  if (rows.zone + rows.host + rows.node == 0)
    Raise(Error::kDamagedNodelist, path, "no zone, host or node entry");
}

}  // namespace tabulon
