#include "run/event_lines.h"

#include <string.h>

#include <string>

#include "failure/error_texts.h"
#include "files/file_names.h"
#include "files/nodelist_reader.h"
#include "files/output_writer.h"
#include "run/session.h"

namespace tabulon {
namespace {

constexpr std::string_view kPrefix = "tabulon: ";

bool IsControl(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

}  // namespace

std::string_view ShownByte(char byte, std::array<char, 4>& room) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const auto value = static_cast<unsigned char>(byte);
  if (!IsControl(value)) {
    room[0] = byte;
    return std::string_view(room.data(), 1);
  }
  room = {'\\', 'x', kHex[value >> 4], kHex[value & 0x0F]};
  return std::string_view(room.data(), room.size());
}

Text ShownName(std::string_view name) {
  Text shown;
  shown.reserve(name.size());
  std::array<char, 4> room;
  for (const char byte : name) shown += ShownByte(byte, room);
  return shown;
}

Text FailureLine(std::string_view file, std::int64_t line, int number, std::string_view detail) {
  Text text(kPrefix);
  text += ShownName(file);
  if (line > 0) text += ", line " + std::to_string(line);
  text += ": ";
  text += ErrorText(number);
  text += " (error " + std::to_string(number) + ")";
  if (!detail.empty()) text += ": " + ShownName(detail);
  return text;
}

Text FailureLine(const Failure& failure, const Session& session) {
  const RunState& state = session.state;
  Text file = failure.path();
  // The run's inputs are named as they are on disk, whatever case the run wrote (the
  // nodelist's path holds its name on disk already).
  if (!file.empty() && file != state.NodelistPath &&
      (file == state.ConfigPath || file == kHeaderTemplate || file == kFooterTemplate)) {
    file = ResolvePath(session.platform.files, file);
  }
  if (file.empty()) file = kNoConfigurationNamed;
  return FailureLine(file, failure.line(), failure.number(), failure.detail());
}

Text StoppedLine(int signal, bool published) {
  return Text(kPrefix) + "stopped by " + SignalName(signal) + "; the page was " +
         (published ? "published" : "not replaced");
}

Text CandidatesLine(int files, std::string_view pattern, std::string_view name) {
  return Text(kPrefix) + "warning: " + std::to_string(files) + " files match " +
         ShownName(pattern) + "; reading " + ShownName(name) + ", the newest";
}

Text PassedOverLine(std::string_view name, const PassedOver& passed, std::string_view user) {
  Text line = Text(kPrefix) + "warning: " + ShownName(name) + " is a link ";
  if (passed.why == PassedOver::Why::kLinkOfAnother) {
    line += "made by " + ShownName(user);
  } else {
    line += "to no regular file";
  }
  return line + "; passed over";
}

Text UserShown(FileSystem& files, std::uint32_t uid) {
  std::string name;
  if (files.UserName(uid, name) == 0 && !name.empty()) return name;
  return std::to_string(uid);
}

Text OldPageLine(std::string_view path, std::string_view message) {
  return Text(kPrefix) + "warning: " + ShownName(path) + ": could not remove the old page (" +
         ShownName(message) + ")";
}

Text FolderNotOnDiskLine(std::string_view folder, std::string_view message) {
  return Text(kPrefix) + "warning: " + ShownName(folder) +
         ": could not put the folder on the disk after the rename (" + ShownName(message) + ")";
}

Text SignalName(int signal) {
  if (const char* abbreviation = sigabbrev_np(signal)) return Text("SIG") + abbreviation;
  return "signal " + std::to_string(signal);
}

Text NodelistName(const Session& session) {
  Text name = session.state.NodelistPath;
  if (!session.nodelist.member.empty()) name += " (" + session.nodelist.member + ")";
  return name;
}

}  // namespace tabulon
