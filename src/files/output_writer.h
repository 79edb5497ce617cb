// The output page: deleting the old one, appending each line with CR LF in one
// write, and copying the header and footer templates around the table.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/text.h"
#include "platform/file_system.h"

namespace tabulon {

struct Session;

// The writer's hold on the page between lines (handle 0: not open). Once the page
// is made, `made_as` holds its effective name and `id` names it, open or not.
struct OutputFile {
  int handle = 0;
  FileId id;
  Text made_as;
};

// OutputPath trimmed of blanks: the name the page is created under and searched by.
Text EffectiveOutputName(std::string_view output_path);

// Deletes an existing page of the effective output name.
void ResetOutput(Session& session);
// Appends OutLine and CR LF to the page with one write; OutLine keeps the CR LF.
void AppendOutputLine(Session& session);
// Appends every line of the template `name` (current directory), each with CR LF.
void CopyTemplate(Session& session, std::string_view name);
void CopyHeader(Session& session);
// Copies "footer.txt" and leaves the page closed and complete.
void CopyFooter(Session& session);

}  // namespace tabulon
