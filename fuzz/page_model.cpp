#include "page_model.h"

#include <cstdio>

#include "render/page_layout.h"
#include "support/reference_lines.h"
#include "support/xmodem_crc.h"

namespace tabulon::fuzz {

using testing::ReferenceLine;
using testing::ReferenceLines;
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kEntryStart = "<tr><td>";
constexpr std::string_view kEntryEnd = "</td></tr>\r\n";
constexpr std::string_view kCellBreak = "</td><td>";
// The tags' case tells the two kinds of row apart: comment rows are upper case, entries lower
// case, and the comparisons are exact.
constexpr std::string_view kCommentStart = "<TR><TD colspan=5><center> ";
constexpr std::string_view kCommentEnd = "</center></TR></TD>\r\n";
// A line copied from a template must still take its CR LF within 32,767 bytes.
constexpr std::size_t kLongestCopiedLine = 32765;

// Each "&" must open one of the four entities: "A&amp;B" passes, "A&B" does not. An "&" at the
// very end leaves an empty rest and fails as well.
bool Escaped(std::string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char byte = value[i];
    if (byte == '<' || byte == '>' || byte == '"') return false;
    if (byte != '&') continue;
    const std::string_view rest = value.substr(i + 1);
    if (!rest.starts_with("amp;") && !rest.starts_with("lt;") && !rest.starts_with("gt;") &&
        !rest.starts_with("quot;"))
      return false;
  }
  return true;
}

bool WellFormedEntry(std::string_view inner) {
  std::vector<std::string_view> cells;
  for (;;) {
    const std::size_t cut = inner.find(kCellBreak);
    // When no break is left, cut is npos and the whole remainder becomes the last cell; four
    // breaks therefore give five cells.
    cells.push_back(inner.substr(0, cut));
    if (cut == std::string_view::npos) break;
    inner.remove_prefix(cut + kCellBreak.size());
  }
  if (cells.size() != 5) return false;
  for (const std::string_view cell : cells)
    if (!Escaped(cell) || cell.find(',') != std::string_view::npos) return false;
  // Names are cleaned: every "_" became a blank.
  for (std::size_t i = 1; i <= 3; ++i)
    if (cells[i].find('_') != std::string_view::npos) return false;
  // The first cell is "Zone " or "Host " with its text, or a node address with both signs, such as
  // "1:234/5".
  const std::string_view number = cells[0];
  return number.starts_with("Zone ") || number.starts_with("Host ") ||
         (number.find(':') != std::string_view::npos && number.find('/') != std::string_view::npos);
}

bool WellFormedRow(std::string_view row) {
  // The size test keeps the inner length from wrapping below zero.
  if (row.starts_with(kEntryStart) && row.ends_with(kEntryEnd) &&
      row.size() >= kEntryStart.size() + kEntryEnd.size())
    return WellFormedEntry(
        row.substr(kEntryStart.size(), row.size() - kEntryStart.size() - kEntryEnd.size()));
  if (row.starts_with(kCommentStart) && row.ends_with(kCommentEnd) &&
      row.size() >= kCommentStart.size() + kCommentEnd.size())
    return Escaped(
        row.substr(kCommentStart.size(), row.size() - kCommentStart.size() - kCommentEnd.size()));
  return false;
}

}  // namespace

std::vector<std::string> TableHeadLines() {
  return {"<Table bordercolor=\"00ffff\" align=\"center\" border=\"1\">\r\n",
          "<tr><th>Node Number</th><th>BBS Name</th><th>SysOp Name</th><th>Location</th><th>Data "
          "Number</th></tr>\r\n"};
}

std::vector<std::string> TableFootLines(const Date& today) {
  char date[16];
  // Month, day, year: March 7, 2001 becomes "03-07-2001", ten characters and a NUL in the 16
  // bytes.
  std::snprintf(date, sizeof date, "%02d-%02d-%04d", today.month, today.day, today.year);
  // The credit row has to stay first, because CheckFailedPage searches for element 0 to find where
  // the rows end. Its opening tag differs from a comment row's, so SplitRows does not take it for
  // one.
  return {"<TR><TD colspan=5 align=\"right\">Tabulon (Version 2.0) Written by <br> <A HREF=\"" +
              std::string(kCreditLinkHost) +
              "/bat/index.html\"> Corvale Software </A>  </TR></TD>\r\n",
          "</table>\r\n", "<P align=\"right\">last updated " + std::string(date) + " </P>\r\n"};
}

TemplateCopy CopiedTemplate(std::string_view file) {
  TemplateCopy copy;
  for (const ReferenceLine& line : ReferenceLines(file)) {
    if (line.bytes.size() > kLongestCopiedLine) {
      copy.complete = false;
      // Lines before the overlong one stay in the copy; those after it are not looked at.
      break;
    }
    copy.lines.push_back(line.bytes + std::string(kLineEnd));
  }
  return copy;
}

std::string Joined(const std::vector<std::string>& lines, std::size_t count) {
  std::string joined;
  for (std::size_t i = 0; i < lines.size() && i < count; ++i) joined += lines[i];
  return joined;
}

// The views point into the caller's bytes and live no longer than they do. On failure, rows keeps
// the good rows found before the bad one.
bool SplitRows(std::string_view bytes, std::vector<std::string_view>& rows) {
  // Values never hold "<", so a CR LF followed by a row's opening tag is a row boundary.
  while (!bytes.empty()) {
    const std::size_t entry = bytes.find(std::string(kLineEnd) + std::string(kEntryStart));
    const std::size_t comment = bytes.find(std::string(kLineEnd) + std::string(kCommentStart));
    // npos is the largest value, so the minimum is the nearer boundary, or npos when neither kind
    // of row follows.
    const std::size_t cut = std::min(entry, comment);
    // The CR LF belongs to the row it ends, so the next pass starts right at an opening tag.
    const std::size_t length = cut == std::string_view::npos ? bytes.size() : cut + kLineEnd.size();
    const std::string_view row = bytes.substr(0, length);
    if (!WellFormedRow(row)) return false;
    rows.push_back(row);
    bytes.remove_prefix(length);
  }
  return true;
}

// Covers the same signatures as KindOfFile; if only one of the two changes, the checks judge an
// archive as a plain list or the reverse.
bool IsPacked(std::string_view nodelist) {
  return nodelist.starts_with("PK\x03\x04") || nodelist.starts_with("7z\xBC\xAF\x27\x1C") ||
         nodelist.starts_with("Rar!\x1A\x07") || nodelist.starts_with("\x60\xEA") ||
         (nodelist.size() >= 2 && nodelist[0] == '\x1a' && nodelist[1] >= '\x01' &&
          nodelist[1] <= '\x1f');
}

std::optional<ListChecksum> ChecksumOf(std::string_view nodelist) {
  const std::size_t end = nodelist.find_first_of("\r\n\x1a");
  std::string line;
  for (const char byte : nodelist.substr(0, end))
    if (byte != '\0') line += byte;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  std::size_t digits = 0;
  // Counting goes on to a sixth digit only to tell that there are too many: ":123456" states
  // nothing, while ": 01234 " states 1234.
  while (digits < line.size() && digits < 6 && line[line.size() - 1 - digits] >= '0' &&
         line[line.size() - 1 - digits] <= '9')
    ++digits;
  if (digits == 0 || digits > 5) return std::nullopt;
  std::string before = line.substr(0, line.size() - digits);
  while (!before.empty() && before.back() == ' ') before.pop_back();
  if (before.empty() || before.back() != ':') return std::nullopt;
  // At most five digits remain, so the conversion cannot overflow. A number above 65535 is kept,
  // but no 16-bit checksum can equal it.
  ListChecksum checksum{static_cast<std::uint32_t>(std::stoul(line.substr(line.size() - digits))),
                        0};
  std::string_view data;
  if (end != std::string_view::npos && nodelist[end] != '\x1a') {
    std::size_t start = end + 1;
    if (nodelist[end] == '\r' && start < nodelist.size() && nodelist[start] == '\n') ++start;
    data = nodelist.substr(start);
    data = data.substr(0, data.find('\x1a'));
  }
  std::string crlf;
  // "a", LF, "b", CR becomes "a", CR LF, "b", CR LF; an existing CR LF is taken as one line end by
  // stepping over its LF.
  for (std::size_t at = 0; at < data.size(); ++at) {
    if (data[at] == '\r' || data[at] == '\n') {
      if (data[at] == '\r' && at + 1 < data.size() && data[at + 1] == '\n') ++at;
      crlf += "\r\n";
    } else {
      crlf += data[at];
    }
  }
  checksum.computed = testing::XmodemCrc(data);
  checksum.computed_crlf = testing::XmodemCrc(crlf);
  return checksum;
}

}  // namespace tabulon::fuzz
