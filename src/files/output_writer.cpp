#include "files/output_writer.h"

#include <algorithm>
#include <array>

#include "common/failure.h"
#include "files/session.h"
#include "platform/wildcard.h"

namespace tabulon {
namespace {

constexpr std::int64_t kAppendWindow = 128;

// Where appending starts: the first 0x1A among the last 128 bytes, else the end.
std::int64_t AppendPoint(FileSystem& files, int handle) {
  const std::int64_t size = files.Size(handle);
  const std::int64_t start = std::max<std::int64_t>(0, size - kAppendWindow);
  std::array<char, kAppendWindow> tail{};
  files.Seek(handle, start);
  std::size_t held = 0;
  while (held < tail.size()) {
    const std::size_t got = files.Read(handle, tail.data() + held, tail.size() - held);
    if (got == 0) break;
    held += got;
  }
  const auto marker = std::find(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(held), '\x1a');
  if (marker == tail.begin() + static_cast<std::ptrdiff_t>(held)) return start + static_cast<std::int64_t>(held);
  return start + (marker - tail.begin());
}

// The page must still be the file this run made: one deleted, replaced or taken away
// with its directory behind the run's back has lost the lines written to it.
void CheckPageInPlace(Session& session) {
  const OutputFile& page = session.output;
  const Text name = EffectiveOutputName(session.state.OutputPath);
  if (page.made_as.empty() || page.made_as != name) return;
  FileSystem& files = session.platform.files;
  if (files.Identify(name) == page.id) return;
  files.Close(files.Open(name, OpenMode::kRead));  // 76 without its directory, 53 without the file
  Raise(53);                                       // another file has taken the page's name
}

// A failure from here on concerns the page.
void ConcernPage(Session& session) { session.concern = {EffectiveOutputName(session.state.OutputPath), 0}; }

// Opens the page, positioned at its append point.
void OpenPageNow(Session& session) {
  OutputFile& page = session.output;
  FileSystem& files = session.platform.files;
  try {
    CheckPageInPlace(session);
    const int handle = files.Open(EffectiveOutputName(session.state.OutputPath), OpenMode::kAppend);
    page.handle = handle;
    page.id = files.Identity(handle);
    page.made_as = EffectiveOutputName(session.state.OutputPath);
    files.Seek(handle, AppendPoint(files, handle));
  } catch (const Failure&) {
    ConcernPage(session);
    throw;
  }
}

// The page, opened unless it is open already (as it is between the rows).
inline OutputFile& OpenPage(Session& session) {
  if (session.output.handle == 0) OpenPageNow(session);
  return session.output;
}

void ClosePage(Session& session) {
  session.platform.files.Close(session.output.handle);
  session.output.handle = 0;
}

// One write of the whole line; a disk-full write has closed the handle already.
inline void WriteLine(Session& session, std::string_view bytes) {
  OutputFile& page = session.output;
  try {
    session.platform.files.Write(page.handle, bytes);
  } catch (const Failure& failure) {
    if (failure.number() == 61) page = OutputFile{};
    ConcernPage(session);
    throw;
  }
}

// A page named after one of the run's own inputs would be deleted as the old page,
// and the configuration or a template lost with it.
void RefuseInputAsPage(Session& session, std::string_view name) {
  FileSystem& files = session.platform.files;
  const std::optional<FileId> page = files.Identify(name);
  if (!page) return;
  const std::string_view inputs[] = {session.state.ConfigPathAsWritten, "header.txt", "footer.txt"};
  for (const std::string_view input : inputs)
    if (files.Identify(input) == page) Raise(55);
}

}  // namespace

Text EffectiveOutputName(std::string_view output_path) { return Text(LTrim(RTrim(output_path))); }

void ResetOutput(Session& session) {
  FileSystem& files = session.platform.files;
  const Text name = EffectiveOutputName(session.state.OutputPath);
  ConcernPage(session);
  // The name stands for one file; never delete what merely matches a pattern.
  if (HasWildcard(name)) Raise(64);
  session.output.made_as.clear();  // a page made before is gone with what is deleted here
  if (files.FindFirstMatch(name, std::nullopt).empty()) return;
  RefuseInputAsPage(session, name);
  files.Delete(name);
}

void AppendOutputLine(Session& session) {
  OutputFile& page = OpenPage(session);
  // The page being read as the nodelist would feed the run its own rows.
  if (session.platform.files.IsOpenForReading(page.id)) {
    ConcernPage(session);
    Raise(55);
  }
  Text& line = session.state.OutLine;
  if (line.size() > kMaxTextLength - 2) Raise(5);  // as AppendText would
  line.append("\r\n", 2);
  WriteLine(session, line);
}

void CopyTemplate(Session& session, std::string_view name) {
  RunState& state = session.state;
  TextFileReader& reader = session.reader;
  const OutputFile& page = OpenPage(session);
  session.concern = {Text(name), 0};
  const int source = reader.OpenTextFile(name);
  // A template that is the page itself would grow as fast as it is read.
  if (session.platform.files.Identity(source) == page.id) Raise(55);
  while (!reader.AtTextEnd(source)) {
    reader.ReadTextLine(source, state.OutLine);
    AppendText(state.OutLine, "\r\n");
    WriteLine(session, state.OutLine);
  }
  ClosePage(session);
  reader.CloseFile(source);
}

void CopyHeader(Session& session) { CopyTemplate(session, "header.txt"); }

void CopyFooter(Session& session) {
  CopyTemplate(session, "footer.txt");
  ConcernPage(session);
  CheckPageInPlace(session);
}

}  // namespace tabulon
