#include "files/output_writer.h"

#include <string>

#include "common/failure.h"
#include "files/session.h"

namespace tabulon {
Text EffectiveOutputName(std::string_view output_path) { return Text(LTrim(RTrim(output_path))); }

void CheckOutput(Session& session) {
  const RunState& state = session.state;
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
  session.page.Open();
  TextFileReader reader = OpenTextFile(session.platform.files, session.platform.breaks, name);
  // A line too long for the page concerns the template it came from.
  Concerning(name, [&] {
    while (!reader.AtTextEnd()) {
      reader.ReadTextLine(state.OutLine);
      AppendOutputLine(session.page, state.OutLine);
    }
  });
}

void CopyHeader(Session& session) { CopyTemplate(session, "header.txt"); }

void CopyFooter(Session& session) {
  CopyTemplate(session, "footer.txt");
  session.warnings = session.page.Complete();
}

}  // namespace tabulon
