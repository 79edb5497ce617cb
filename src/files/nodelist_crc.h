// The checksum a distribution nodelist carries in its first line: the CRC-16 (XMODEM)
// of every byte after line 1 up to the first 0x1A, computed as the bytes are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon {

// CRC-16 with polynomial 0x1021, no reflection and no final XOR, carried on from `crc`
// (0 to start).
std::uint16_t Crc16Xmodem(std::uint16_t crc, std::string_view bytes);

// The number that ends `line` after ":", any blanks, 1 to 5 digits and any blanks;
// none when the line does not end so.
std::optional<std::uint32_t> StatedChecksum(std::string_view line);

// Fed every byte of a nodelist in the order read, in pieces of any size: keeps line 1
// (NUL bytes dropped, as the line reader drops them) and the CRC of the bytes after its
// line end (CR LF, CR or LF) up to the first 0x1A, both as they are and with every line
// end (CR LF, a CR or an LF alone) counted as CR LF, the form the list is made in: a
// copy whose line ends were converted still carries the checksum of the list.
class NodelistChecksum {
 public:
  void Feed(const char* bytes, std::size_t size);
  // The CRC of the data after line 1 fed so far, as they are.
  std::uint16_t computed() const { return crc_; }
  // The same with every line end counted as CR LF.
  std::uint16_t computed_crlf() const;
  // The checksum line 1 states; none when it states none.
  std::optional<std::uint32_t> stated() const { return StatedChecksum(first_line_); }
  // True when the data fed so far give what line 1 states in either form, or line 1
  // states nothing.
  bool Matches() const;

 private:
  void FeedData(std::string_view data);
  void FeedConverted(std::string_view data);

  enum class Phase { kFirstLine, kAfterCr, kData, kEnded };
  Phase phase_ = Phase::kFirstLine;
  std::string first_line_;
  std::uint16_t crc_ = 0;
  // Until the data hold a line end other than CR LF both forms are the same bytes, and
  // only crc_ is kept; from the first such line end on, crlf_crc_ is carried apart.
  bool converted_ = false;
  std::uint16_t crlf_crc_ = 0;
  bool after_cr_ = false;  // the data fed so far end in a CR
  std::string room_;       // the CR LF form of one piece
};

}  // namespace tabulon
