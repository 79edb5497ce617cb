#include "support/nodelist_checksum.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <stdexcept>

namespace tabulon::testing {

std::string WithChecksum(std::string_view nodelist) {
  const std::size_t line_end = nodelist.find_first_of("\r\n");
  if (line_end == std::string_view::npos) return std::string(nodelist);
  std::size_t data = line_end + 1;
  // CR LF counts as one line end, so its LF stays out of the checksum.
  if (nodelist[line_end] == '\r' && data < nodelist.size() && nodelist[data] == '\n') ++data;
  const std::string_view line = nodelist.substr(0, line_end);
  std::size_t digits_end = line.size();
  while (digits_end > 0 && line[digits_end - 1] == ' ') --digits_end;
  // In "Day 123 : 4567 ", digits_end is 14, digits 10 and colon 9, so line[8] is the colon.
  std::size_t digits = digits_end;
  while (digits > 0 && line[digits - 1] >= '0' && line[digits - 1] <= '9') --digits;
  std::size_t colon = digits;
  while (colon > 0 && line[colon - 1] == ' ') --colon;
  if (digits == digits_end || colon == 0 || line[colon - 1] != ':') return std::string(nodelist);
  const std::string_view rest = nodelist.substr(data);
  char number[8];
  // Without a 0x1A, find gives npos and substr keeps all the data.
  std::snprintf(number, sizeof number, "%05u",
                static_cast<unsigned>(XmodemCrc(rest.substr(0, rest.find('\x1a')))));
  std::string out(nodelist.substr(0, digits));
  out += number;
  out += nodelist.substr(digits_end);
  return out;
}

void SetModified(const std::filesystem::path& path, std::int64_t seconds,
                 std::int64_t nanoseconds) {
  const timespec time{static_cast<time_t>(seconds), static_cast<long>(nanoseconds)};
  // utimensat takes access time first, then modification time; both get the same value.
  const timespec times[2] = {time, time};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0)
    throw std::runtime_error("utimensat failed on " + path.string());
}

}  // namespace tabulon::testing
