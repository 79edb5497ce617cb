// The run's steps on the output page: its checks before anything changes, each line
// handed to it with its CR LF, and the header and footer templates around the table.
#pragma once

#include <string_view>

#include "common/text.h"
#include "files/output_page.h"

namespace tabulon {

struct Session;

// OutputPath trimmed of blanks: the page's path as configured.
Text EffectiveOutputName(std::string_view output_path);

// Checks the page's path and its old page (OutputPage::Check), with the configuration
// file and the two templates as the files the page may not be. Changes nothing.
void CheckOutput(Session& session);
// Appends CR LF to `out_line` (OutLine) and hands the line to the page in one write.
// A line of more than 32,767 bytes with its CR LF is error 5 (Illegal function call).
void AppendOutputLine(OutputPage& page, Text& out_line);
// Appends every line of the template `name` (current directory), each with CR LF.
void CopyTemplate(Session& session, std::string_view name);
// Makes the new page's file and copies "header.txt" into it.
void CopyHeader(Session& session);
// Copies "footer.txt" and puts the complete page in place of the old one.
void CopyFooter(Session& session);

}  // namespace tabulon
