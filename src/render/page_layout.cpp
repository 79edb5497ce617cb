#include "render/page_layout.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "common/byte_steps.h"

#ifndef TABULON_VERSION
#error "TABULON_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace tabulon {
namespace {

constexpr std::string_view kZoneCell = "<tr><td>Zone ";
constexpr std::string_view kHostCell = "<tr><td>Host ";
constexpr std::string_view kNodeCell = "<tr><td>";
constexpr std::string_view kZoneNetBreak = ":";
constexpr std::string_view kNetNodeBreak = "/";
constexpr std::string_view kCellBreak = "</td><td>";
constexpr std::string_view kRowEnd = "</td></tr>";
// The comment and credit rows close their tags in this order; published pages and
// the style sheets that serve them rely on these bytes as they are.
constexpr std::string_view kCommentOpen = "<TR><TD colspan=5><center> ";
constexpr std::string_view kCommentClose = "</center></TR></TD>";
constexpr std::string_view kCreditBeforeVersion =
    "<TR><TD colspan=5 align=\"right\">Tabulon (Version ";
constexpr std::string_view kCreditAfterVersion = ") Written by <br> <A HREF=\"";
constexpr std::string_view kCreditClose = "/bat/index.html\"> Corvale Software </A>  </TR></TD>";
constexpr std::string_view kUpdatedOpen = "<P align=\"right\">last updated ";
constexpr std::string_view kUpdatedClose = " </P>";
// The program's version, set once for the build.
constexpr std::string_view kVersion = TABULON_VERSION;

// The four bytes that go into the page as character references.
constexpr std::array<bool, 256> MakeReferenceTable() {
  std::array<bool, 256> table{};
  for (const unsigned char byte : {'&', '<', '>', '"'}) table[byte] = true;
  return table;
}
constexpr std::array<bool, 256> kNeedsReference = MakeReferenceTable();

// The byte in every byte of a 64-bit word.
constexpr std::uint64_t EveryByte(unsigned char byte) {
  return std::uint64_t{0x0101010101010101} * byte;
}

// True when one of the eight bytes of `word` is "&", "<", ">" or the double quote. With
// 0x04 set, '"' (0x22) and "&" (0x26) both read 0x26; with 0x02 set, "<" (0x3C) and
// ">" (0x3E) both read 0x3E; a byte equal to its mark is a zero byte after the XOR.
bool HoldsReferenceByte(std::uint64_t word) {
  const std::uint64_t quote_or_amp = (word | EveryByte(0x04)) ^ EveryByte(0x26);
  const std::uint64_t angle = (word | EveryByte(0x02)) ^ EveryByte(0x3E);
  // Some byte is 0 exactly when some byte's borrow reaches its high bit here.
  const auto has_zero_byte = [](std::uint64_t v) {
    return (v - EveryByte(0x01)) & ~v & EveryByte(0x80);
  };
  return (has_zero_byte(quote_or_amp) | has_zero_byte(angle)) != 0;
}

std::string_view ReferenceFor(char byte) {
  switch (byte) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    default:
      return "&quot;";
  }
}

// A value from the nodelist in a row, where "&", "<", ">" and the double quote become
// character references; every other byte goes in unchanged.
struct Value {
  std::string_view text;
};

// The longest a piece can be in the row: a value whose every byte is a reference.
constexpr std::size_t kLongestReference = 6;  // "&quot;"
std::size_t MostBytes(std::string_view fixed) { return fixed.size(); }
std::size_t MostBytes(Value value) { return kLongestReference * value.text.size(); }
std::size_t MostBytes(const KeptText& value) { return kLongestReference * value.size(); }

// Copies the pieces of a row into room made for them at their longest, escaping the
// values as they are copied.
class RowWriter {
 public:
  explicit RowWriter(char* at) : at_(at) {}
  void Put(std::string_view fixed) {
    std::memcpy(at_, fixed.data(), fixed.size());
    at_ += fixed.size();
  }
  void Put(Value value) {
    // A local cursor: stores through it would otherwise make the compiler reload at_
    // for every byte.
    char* at = at_;
    const char* from = value.text.data();
    const char* const end = from + value.text.size();
    const auto word_at = [](const char* bytes) {
      std::uint64_t word;
      std::memcpy(&word, bytes, sizeof word);
      return word;
    };
    // Eight bytes a step while none of them needs a reference (most values have none).
    // Against one byte a step, this took a fifth off the instructions that build rows.
    while (end - from >= 8 && !HoldsReferenceByte(word_at(from))) {
      std::memcpy(at, from, 8);
      at += 8;
      from += 8;
    }
    // Fewer than eight left after bytes all copied as they are: one more step that
    // ends at the value's end, writing the bytes before again the same.
    const auto left = static_cast<std::size_t>(end - from);
    if (left > 0 && left < 8 && value.text.size() >= 8 && !HoldsReferenceByte(word_at(end - 8))) {
      std::memcpy(at - (8 - left), end - 8, 8);
      at += left;
      from = end;
    }
    for (; from != end; ++from) {
      const char byte = *from;
      if (kNeedsReference[static_cast<unsigned char>(byte)]) {
        const std::string_view reference = ReferenceFor(byte);
        std::memcpy(at, reference.data(), reference.size());
        at += reference.size();
      } else {
        *at++ = byte;
      }
    }
    at_ = at;
  }
  // A kept text has room after it, and so has the row: sixteen bytes a step, each step
  // copied whole and then kept up to its first byte that needs a reference. Against
  // the eight-byte steps of a plain value: 57.6 M to 54.1 M instructions over the
  // 40,000-line list; with the names taken sixteen bytes a step, 60.0 M to 54.1 M.
  void Put(const KeptText& value) {
    char* at = at_;
    const char* from = value.view().data();
    const char* const end = from + value.size();
    while (from < end) {
      const auto left = static_cast<std::size_t>(end - from);
      unsigned found = Matches16<'&', '<', '>', '"'>(from);
      if (left < kStep) found &= (1u << left) - 1;
      Copy16(from, at);
      if (found == 0) {
        const std::size_t step = left < kStep ? left : kStep;
        at += step;
        from += step;
        continue;
      }
      const auto before = static_cast<std::size_t>(__builtin_ctz(found));
      at += before;
      from += before;
      const std::string_view reference = ReferenceFor(*from++);
      std::memcpy(at, reference.data(), reference.size());
      at += reference.size();
    }
    at_ = at;
  }
  char* at() const { return at_; }

 private:
  char* at_;
};

// Builds the row of `pieces` in `out`, reusing its buffer. Its length is checked where
// the line is handed to the page.
template <typename... Pieces>
void BuildRow(Text& out, const Pieces&... pieces) {
  out.resize((MostBytes(pieces) + ...) + kStep);  // room for the last step of a kept text
  RowWriter writer(out.data());
  (writer.Put(pieces), ...);
  out.resize(static_cast<std::size_t>(writer.at() - out.data()));
}

// Two or four decimal digits, with leading zeros.
void AppendDigits(Text& out, int value, int width) {
  std::array<char, 4> digits{};
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits.data(), static_cast<std::size_t>(width));
}

// A zone or a host row: its cell names the entry by its number.
void BuildNumberedRow(Text& out, std::string_view cell, std::string_view number,
                      const EntryCells& cells) {
  BuildRow(out, cell, Value{number}, kCellBreak, cells.name, kCellBreak, cells.sysop, kCellBreak,
           cells.location, kCellBreak, cells.phone, kRowEnd);
}

}  // namespace

void BuildZoneRow(Text& out, std::string_view zone, const EntryCells& cells) {
  BuildNumberedRow(out, kZoneCell, zone, cells);
}

void BuildHostRow(Text& out, std::string_view net, const EntryCells& cells) {
  BuildNumberedRow(out, kHostCell, net, cells);
}

void BuildNodeRow(Text& out, std::string_view zone, std::string_view net, std::string_view node,
                  const EntryCells& cells) {
  BuildRow(out, kNodeCell, Value{zone}, kZoneNetBreak, Value{net}, kNetNodeBreak, Value{node},
           kCellBreak, cells.name, kCellBreak, cells.sysop, kCellBreak, cells.location, kCellBreak,
           cells.phone, kRowEnd);
}

void BuildCommentRow(Text& out, std::string_view line) {
  BuildRow(out, kCommentOpen, Value{Mid(line, 4, 32767)}, kCommentClose);
}

void BuildCreditRow(Text& out) {
  BuildRow(out, kCreditBeforeVersion, kVersion, kCreditAfterVersion, kCreditLinkHost, kCreditClose);
}

void BuildUpdatedLine(Text& out, int month, int day, int year) {
  out.assign(kUpdatedOpen);
  AppendDigits(out, month, 2);
  out += '-';
  AppendDigits(out, day, 2);
  out += '-';
  AppendDigits(out, year, 4);
  out.append(kUpdatedClose);
}

}  // namespace tabulon
