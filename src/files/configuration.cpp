#include "files/configuration.h"

#include <string>

#include "common/failure.h"
#include "files/input_file.h"
#include "files/text_file_reader.h"

namespace tabulon {

void ReadCommandLine(RunState& state, std::string_view config_path) {
  state.ConfigPath = Text(config_path);
}

Text LoadConfiguration(FileSystem& files, BreakSignals& breaks, RunState& state) {
  if (state.ConfigPath.empty())
    Raise(Error::kBadFileNameOrNumber, state.ConfigPath, "usage: tabulon CONFIG");
  // Opened by the name as written: of two files whose names differ only in case, the
  // one written wins; a name no file has exactly finds one that differs only in case.
  std::unique_ptr<FileSource> source = OpenInputFile(files, breaks, state.ConfigPath);
  const Text on_disk = source->on_disk();
  TextFileReader reader(std::move(source), state.ConfigPath, on_disk);
  Text* const lines[] = {&state.NetworkName, &state.NodelistBase, &state.OutputPath};
  for (int read = 0; read < 3; ++read) {
    if (reader.AtTextEnd())
      throw Failure(Error::kInputPastEndOfFile, state.ConfigPath,
                    on_disk + " has " + std::to_string(read) + (read == 1 ? " line" : " lines") +
                        "; it needs three: the network's name, the nodelist's base name, "
                        "the page")
          .Found(on_disk);
    reader.ReadTextLine(*lines[read]);
  }
  return on_disk;
}

}  // namespace tabulon
