#include "files/output_writer.h"

#include "common/failure.h"
#include "files/session.h"

namespace tabulon {
namespace {

// A failure from here on concerns the page.
void ConcernPage(Session& session) {
  session.concern = {EffectiveOutputName(session.state.OutputPath), 0};
}

}  // namespace

Text EffectiveOutputName(std::string_view output_path) { return Text(LTrim(RTrim(output_path))); }

void CheckOutput(Session& session) {
  const RunState& state = session.state;
  ConcernPage(session);
  session.page.Check(EffectiveOutputName(state.OutputPath),
                     {state.ConfigPath, "header.txt", "footer.txt"});
}

void AppendOutputLine(OutputPage& page, Text& out_line) {
  // A line with its CR LF is at most 32,767 bytes. Checked here rather than through
  // AppendText, which costs about 3% of the run's time on the 1,000,000-line list.
  if (out_line.size() > kMaxTextLength - 2) Raise(Error::kIllegalFunctionCall);
  out_line.append("\r\n", 2);
  page.Write(out_line);
}

void CopyTemplate(Session& session, std::string_view name) {
  RunState& state = session.state;
  TextFileReader& reader = session.reader;
  ConcernPage(session);
  session.page.Open();
  session.concern = {Text(name), 0};
  const int source = reader.OpenTextFile(name);
  while (!reader.AtTextEnd(source)) {
    reader.ReadTextLine(source, state.OutLine);
    AppendOutputLine(session.page, state.OutLine);
  }
  reader.CloseFile(source);
}

void CopyHeader(Session& session) { CopyTemplate(session, "header.txt"); }

void CopyFooter(Session& session) {
  CopyTemplate(session, "footer.txt");
  ConcernPage(session);
  session.page.Complete();
}

}  // namespace tabulon
