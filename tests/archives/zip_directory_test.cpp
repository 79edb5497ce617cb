// The member count of a ZIP archive from its end record, and from the ZIP64 end record
// that an archive of more than 65,534 members points to; an archive that lists more
// than the index may take is refused before it is indexed.
#include "archives/zip_directory.h"

#include <gtest/gtest.h>

#include <string>

#include "archives/archive_member.h"
#include "common/failure.h"
#include "support/string_source.h"

namespace tabulon {
namespace {

using testing::StringSource;

std::string Little(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(i < 8 ? value >> (8 * i) & 0xff : 0);
  return out;
}

// An end record listing `entries` members, with `comment` after it.
std::string EndRecord(std::uint64_t entries, const std::string& comment = "") {
  return std::string("PK\x05\x06", 4) + Little(0, 4) + Little(entries, 2) + Little(entries, 2) +
         Little(0, 8) + Little(comment.size(), 2) + comment;
}

// `body` (whatever comes before the records), then a ZIP64 end record of `entries`
// members, its locator and an end record that leaves the count to it.
std::string Zip64(const std::string& body, std::uint64_t entries) {
  const std::string record = std::string("PK\x06\x06", 4) + Little(44, 8) + Little(45, 2) +
                             Little(45, 2) + Little(0, 8) + Little(entries, 8) +
                             Little(entries, 8) + Little(0, 16);
  const std::string locator =
      std::string("PK\x06\x07", 4) + Little(0, 4) + Little(body.size(), 8) + Little(1, 4);
  return body + record + locator + EndRecord(0xFFFF);
}

const std::string kBody = std::string("PK\x03\x04", 4) + std::string(100, 'x');

TEST(ZipDirectory, TheEndRecordsCount) {
  const struct {
    const char* what;
    std::string archive;
    std::optional<std::uint64_t> count;
  } cases[] = {
      {"an end record", kBody + EndRecord(3), 3},
      {"an end record and a comment", kBody + EndRecord(3, "a comment"), 3},
      {"a comment holding an end record's signature", kBody + EndRecord(2, "PK\x05\x06"), 2},
      {"ZIP64", Zip64(kBody, 1'000'000), 1'000'000},
      {"no end record", kBody, std::nullopt},
      {"an end record cut short", (kBody + EndRecord(3)).substr(0, kBody.size() + 15),
       std::nullopt},
  };
  for (const auto& c : cases) {
    StringSource source(c.archive, 7);
    EXPECT_EQ(ZipMemberCount(source), c.count) << c.what;
    char first = 0;
    ASSERT_EQ(source.Read(&first, 1), 1u);
    EXPECT_EQ(first, 'P') << c.what << ": the archive is left at its start";
  }
}

TEST(ZipDirectory, AnArchiveOfMoreMembersThanTheIndexTakesIs80) {
  if (!TABULON_READS_ARCHIVES)
    GTEST_SKIP() << "this build reads no archives (libarchive not found)";
  StringSource source(Zip64(kBody, 1'000'000));
  try {
    OpenArchiveMember(source, "in/NODELIST.Z58", "nodelist.*");
    ADD_FAILURE() << "indexed";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), 80);
    EXPECT_EQ(failure.path(), "in/NODELIST.Z58");
    EXPECT_NE(failure.detail().find("it holds 1000000 members"), std::string::npos)
        << failure.detail();
  }
}

}  // namespace
}  // namespace tabulon
