// The time an ARC or ARJ archive gives its list: the DOS date and time of its first
// file header, found past an ARJ archive's main header, its comment and extended
// headers; none when the bytes end first or the archive holds no file.
#include "files/old_archive_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace tabulon {
namespace {

// 2026-12-24 13:58:30 as DOS stores it: the date, then the time (seconds halved).
constexpr char kDate[] = "\x98\x5d";
constexpr char kTime[] = "\x4f\x6f";
constexpr std::int64_t kSeconds = 1798120710;  // that moment in UTC

std::string Bytes(std::initializer_list<std::string> parts) {
  std::string all;
  for (const std::string& part : parts) all += part;
  return all;
}

std::string Zeros(std::size_t count) { return std::string(count, '\0'); }

// An ARJ main header of `size` bytes, then the extended headers `extended` (each a
// size, its bytes and a CRC-32), then the end of them.
std::string ArjMain(std::size_t size, const std::string& extended = "") {
  return Bytes({std::string("\x60\xEA", 2), std::string(1, static_cast<char>(size)), Zeros(1),
                Zeros(size), Zeros(4), extended, Zeros(2)});
}

// An ARJ file header: the first eight bytes of its basic header, then the time and date.
std::string ArjFile() {
  return Bytes({std::string("\x60\xEA\x1e\x00", 4), Zeros(8), kTime, kDate, Zeros(18)});
}

class OldArchiveTime : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* const zone = std::getenv("TZ");
    if (zone != nullptr) saved_ = zone;
    had_ = zone != nullptr;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (had_) {
      setenv("TZ", saved_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

TEST_F(OldArchiveTime, TheFirstFileHeadersDosTime) {
  const std::string arc =
      Bytes({std::string("\x1a\x08NODELIST.358\0", 15), Zeros(4), kDate, kTime, Zeros(6), "data"});
  const std::string extended = Bytes({std::string("\x05\x00", 2), "ABCDE", Zeros(4)});
  const struct {
    const char* what;
    std::string head;
    std::optional<std::int64_t> time;
  } cases[] = {
      {"ARC", arc, kSeconds},
      {"ARC, cut before its time", arc.substr(0, 21), std::nullopt},
      {"ARC, its end mark alone", std::string("\x1a\x00", 2), std::nullopt},
      {"ARJ", ArjMain(30) + ArjFile(), kSeconds},
      {"ARJ, a long main header", ArjMain(200) + ArjFile(), kSeconds},
      {"ARJ, an extended header", ArjMain(30, extended) + ArjFile(), kSeconds},
      {"ARJ, no file", ArjMain(30) + std::string("\x60\xEA\x00\x00", 4), std::nullopt},
      {"ARJ, cut in its main header", ArjMain(30).substr(0, 20), std::nullopt},
      {"ARJ, no mark where the file header begins", ArjMain(30) + "xx" + ArjFile(), std::nullopt},
      {"a plain list", ";A Corvale Nodelist\r\n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(tabulon::OldArchiveTime(c.head), c.time) << c.what;
}

TEST_F(OldArchiveTime, ADateNoCalendarHasIsNone) {
  EXPECT_EQ(DosTime(0x5d98, 0x6f4f), kSeconds);
  EXPECT_EQ(DosTime(0x5d80, 0x6f4f), std::nullopt) << "day 0";
  EXPECT_EQ(DosTime(0x5c18, 0x6f4f), std::nullopt) << "month 0";
  EXPECT_EQ(DosTime(0x0021, 0), 315532800) << "1980-01-01, the first DOS day";
}

}  // namespace
}  // namespace tabulon
