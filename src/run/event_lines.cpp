/*
 * Builds the run's one-line reports as Text values and writes none of them itself. Names pass
 * through ShownPiece one character or byte at a time; ShownName joins the pieces, ShownPath may
 * add quotes, and the line builders set the result behind kPrefix. UserShown and NodelistName
 * return names unescaped, so whoever puts them in a line must escape them, as PassedOverLine does
 * with its user.
 */
#include "run/event_lines.h"

#include <string.h>

#include <cstring>
#include <string>

#include "failure/error_texts.h"
#include "files/file_names.h"
#include "files/nodelist_reader.h"
#include "run/session.h"

namespace tabulon {
namespace {

constexpr std::string_view kPrefix = "tabulon: ";

// Plain char may be signed, and a byte from 0x80 up would then compare as negative in the range
// tests below.
constexpr unsigned char Byte(char byte) { return static_cast<unsigned char>(byte); }

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 character of two to four bytes at the start of
// `bytes`; 0 when none begins there (no overlong form, no surrogate, none past U+10FFFF).
std::size_t CharacterLength(std::string_view bytes) {
  // `bytes` must not be empty: its first byte is read without a test.
  const unsigned char lead = Byte(bytes[0]);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // Leads 0x80 to 0xC1 and 0xF5 to 0xFF match no branch and leave length 0: they are continuation
  // bytes, could only begin overlong forms, or lie past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Only the second byte's range depends on the lead. E0 9F would be overlong, ED A0 begins a
    // surrogate, F0 8F is overlong again and F4 90 would be U+110000.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  // Must come before bytes[1] is read; a character cut off by the end of the name counts as
  // malformed.
  if (length == 0 || bytes.size() < length) return 0;
  if (Byte(bytes[1]) < low || Byte(bytes[1]) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!IsContinuation(Byte(bytes[i]))) return 0;
  return length;
}

// True when `name` has a blank at its start or end, or at either side of a "/" or a
// "." (the end of a configured base name before ".*").
bool HasEdgeBlank(std::string_view name) {
  if (name.empty()) return false;
  if (name.front() == ' ' || name.back() == ' ') return true;
  for (std::size_t i = 0; i + 1 < name.size(); ++i) {
    // Looks at neighbouring pairs: "nl /list" is caught at the blank before "/", while "my list"
    // has no such pair and stays unquoted.
    const bool edge = name[i] == '/' || name[i] == '.' || name[i + 1] == '/' || name[i + 1] == '.';
    if (edge && (name[i] == ' ' || name[i + 1] == ' ')) return true;
  }
  return false;
}

}  // namespace

std::string_view ShownPiece(std::string_view name, std::size_t& at, std::array<char, 8>& room) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string_view rest = name.substr(at);
  const unsigned char lead = Byte(rest[0]);
  std::size_t length = 1;
  bool escaped = lead < 0x20 || lead == 0x7F;
  if (lead >= 0x80) {
    length = CharacterLength(rest);
    // Not UTF-8: the one byte is escaped. U+0080..U+009F: both of its bytes are.
    escaped = length == 0 || (length == 2 && lead == 0xC2 && Byte(rest[1]) <= 0x9F);
    if (length == 0) length = 1;
  }
  // Moves on by at least one byte even for malformed input, which is what ends the loop in
  // ShownName.
  at += length;
  if (!escaped) return rest.substr(0, length);
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char value = Byte(rest[i]);
    // Four characters a byte, two bytes at most, so `room` is just filled: C2 85 becomes \xC2\x85.
    // The next escaped piece overwrites it, so use the view before calling again.
    room[4 * i] = '\\';
    room[4 * i + 1] = 'x';
    room[4 * i + 2] = kHex[value >> 4];
    room[4 * i + 3] = kHex[value & 0x0F];
  }
  return std::string_view(room.data(), 4 * length);
}

Text ShownName(std::string_view name) {
  Text shown;
  // A first guess only: each escaped byte takes four characters, and the text then grows.
  shown.reserve(name.size());
  std::array<char, 8> room;
  for (std::size_t at = 0; at < name.size();) shown += ShownPiece(name, at, room);
  return shown;
}

Text ShownPath(std::string_view path) {
  if (!HasEdgeBlank(path)) return ShownName(path);
  Text quoted(1, '\'');
  quoted += ShownName(path);
  quoted += '\'';
  return quoted;
}

Text FailureLine(const Failure& failure) {
  Text text(kPrefix);
  const std::string& file = failure.on_disk();
  text += file.empty() ? Text(kNoConfigurationNamed) : ShownPath(file);
  if (failure.line() > 0) text += ", line " + std::to_string(failure.line());
  text += ": ";
  text += ErrorText(failure.number());
  text += " (error " + std::to_string(failure.number()) + ")";
  // Changes only once a piece is added, so with an empty detail the system's words still follow ":
  // " and the first note "; ".
  const char* separator = ": ";
  const auto add = [&](std::string_view piece) {
    if (piece.empty()) return;
    (text += separator) += ShownName(piece);
    separator = "; ";
  };
  add(failure.detail());
  // Skipped for 0, for which strerror would still return a text; `add` copies the words at once,
  // before a later strerror call can change them.
  if (failure.system_error() != 0) add(std::strerror(failure.system_error()));
  for (const std::string& note : failure.notes()) add(note);
  return text;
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
  // A failed lookup and an empty login name both fall back to the number.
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
  // The abbreviation comes without its "SIG", as "TERM" for 15, and is null for an unknown number.
  if (const char* abbreviation = sigabbrev_np(signal)) return Text("SIG") + abbreviation;
  return "signal " + std::to_string(signal);
}

Text NodelistName(const Session& session) {
  Text name = session.state.NodelistPath;
  if (!session.nodelist.member.empty()) name += " (" + session.nodelist.member + ")";
  return name;
}

}  // namespace tabulon
