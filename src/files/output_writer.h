// The run's steps on the output page: its checks before anything changes, each line
// handed to it with its CR LF, and the header and footer templates around the table.
#pragma once

#include <string_view>

#include "common/text.h"
#include "files/output_page.h"
#include "platform/break_signals.h"
#include "platform/file_system.h"

namespace tabulon {

// The templates around the table, read from the current directory.
inline constexpr std::string_view kHeaderTemplate = "header.txt";
inline constexpr std::string_view kFooterTemplate = "footer.txt";

// OutputPath trimmed of blanks: the page's path as configured.
Text EffectiveOutputName(std::string_view output_path);

// Checks the page's path `path` (the effective output name) and its old page
// (OutputPage::Check), with the configuration file and the two templates as the files
// the page may not be. Changes nothing.
void CheckOutput(OutputPage& page, std::string_view path, std::string_view config_path);
// Appends CR LF to `out_line` (OutLine) and hands the line to the page in one write.
// A line of more than 32,767 bytes with its CR LF is error 5 (Illegal function call).
void AppendOutputLine(OutputPage& page, Text& out_line);
// Appends every line of the template `name` to the opened page, each with CR LF, each
// built in `out_line`. A line too long for the page is error 5 naming no file.
void CopyTemplate(FileSystem& files, BreakSignals& breaks, std::string_view name, OutputPage& page,
                  Text& out_line);

}  // namespace tabulon
