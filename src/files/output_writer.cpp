#include "files/output_writer.h"

#include "common/failure.h"
#include "files/text_file_reader.h"

namespace tabulon {

Text EffectiveOutputName(std::string_view output_path) { return Text(LTrim(RTrim(output_path))); }

void CheckOutput(OutputPage& page, std::string_view path, std::string_view config_path) {
  page.Check(path, {config_path, kHeaderTemplate, kFooterTemplate});
}

void AppendOutputLine(OutputPage& page, Text& out_line) {
  // A line with its CR LF is at most 32,767 bytes. Checked here rather than through
  // AppendText, which costs about 3% of the run's time on the 1,000,000-line list.
  if (out_line.size() > kMaxTextLength - 2) Raise(Error::kIllegalFunctionCall);
  out_line.append("\r\n", 2);
  page.Write(out_line);
}

void CopyTemplate(FileSystem& files, BreakSignals& breaks, std::string_view name, OutputPage& page,
                  Text& out_line) {
  TextFileReader reader = OpenTextFile(files, breaks, name);
  while (!reader.AtTextEnd()) {
    reader.ReadTextLine(out_line);
    AppendOutputLine(page, out_line);
  }
}

}  // namespace tabulon
