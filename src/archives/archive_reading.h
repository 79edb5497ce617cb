// The archive reader this build has, for the run to hand to the nodelist's input: the
// signatures of KindOfFile and the members of OpenArchiveMember.
#pragma once

#include "files/archive_reader.h"

namespace tabulon {

const ArchiveReader& ArchiveReading();

}  // namespace tabulon
