#include "files/old_archive_time.h"

#include <ctime>

namespace tabulon {
namespace {

constexpr std::string_view kArjMark("\x60\xEA", 2);

// The little-endian 16-bit number at `at`, when `bytes` holds it.
std::optional<std::uint16_t> Word(std::string_view bytes, std::size_t at) {
  if (at + 2 > bytes.size()) return std::nullopt;
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// ARC: each member's header is 0x1A, the method (0 ends the archive), a name of 13
// bytes, the packed size (4 bytes), then the date and the time.
std::optional<std::int64_t> ArcTime(std::string_view head) {
  if (head.size() < 2 || head[1] == '\0') return std::nullopt;
  const auto date = Word(head, 19);
  const auto time = Word(head, 21);
  if (!date || !time) return std::nullopt;
  return DosTime(*date, *time);
}

// ARJ: the main header (mark, size, that many bytes, a CRC-32, then extended headers
// each a size, its bytes and a CRC-32, ended by a size 0), then the first file's
// header, whose date and time (time first) lie 8 bytes into its basic header.
std::optional<std::int64_t> ArjTime(std::string_view head) {
  const auto main_size = Word(head, 2);
  if (!main_size) return std::nullopt;
  std::size_t at = 4 + std::size_t{*main_size} + 4;
  for (;;) {
    const auto extended = Word(head, at);
    if (!extended) return std::nullopt;
    at += 2;
    if (*extended == 0) break;
    at += std::size_t{*extended} + 4;
  }
  if (head.substr(at, 2) != kArjMark) return std::nullopt;
  const auto file_size = Word(head, at + 2);
  if (!file_size || *file_size == 0) return std::nullopt;  // the archive's end: no file
  const auto time = Word(head, at + 4 + 8);
  const auto date = Word(head, at + 4 + 10);
  if (!date || !time) return std::nullopt;
  return DosTime(*date, *time);
}

}  // namespace

std::optional<std::int64_t> DosTime(std::uint16_t date, std::uint16_t time) {
  std::tm parts{};
  parts.tm_year = 80 + (date >> 9);
  parts.tm_mon = ((date >> 5) & 0x0F) - 1;
  parts.tm_mday = date & 0x1F;
  parts.tm_hour = time >> 11;
  parts.tm_min = (time >> 5) & 0x3F;
  parts.tm_sec = (time & 0x1F) * 2;
  parts.tm_isdst = -1;
  if (parts.tm_mon < 0 || parts.tm_mon > 11 || parts.tm_mday == 0) return std::nullopt;
  const std::time_t seconds = std::mktime(&parts);
  if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<std::int64_t>(seconds);
}

std::optional<std::int64_t> OldArchiveTime(std::string_view head) {
  if (head.starts_with(kArjMark)) return ArjTime(head);
  if (head.starts_with('\x1a')) return ArcTime(head);
  return std::nullopt;
}

}  // namespace tabulon
