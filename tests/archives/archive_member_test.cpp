// Nodelists inside archives: the member found by the search pattern wherever it sits,
// streamed through; no member, a damaged archive and the archive kinds not read.
#include "archives/archive_member.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "archives/archive_kind.h"
#include "archives/archive_reading.h"
#include "common/failure.h"
#include "files/nodelist_input.h"
#include "support/archive_bytes.h"
#include "support/string_source.h"
#include "support/temp_dir.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using testing::ReadAll;
using testing::StringSource;

const std::string kList =
    ";A Corvale Nodelist for day 358\r\n"
    "Zone,7,Corvale_Zone,Some_Place,Zed_Coord,1-555-555-0001,9600,CM\r\n"
    ",1,First_BBS,Some_Town,Sys_One,1-555-555-0701,9600,CM\r\n\x1a";

bool Have(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// The archive `command` makes in a scratch folder holding `files` (path, bytes); the
// command runs there and must write "out.a".
std::string MadeArchive(const std::string& command,
                        const std::vector<std::pair<std::string, std::string>>& files) {
  testing::TempDir dir;
  for (const auto& [path, bytes] : files) {
    fs::create_directories((dir / path).parent_path());
    testing::WriteFile(dir / path, bytes);
  }
  const std::string line = "cd '" + dir.path().string() + "' && " + command + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(line.c_str()), 0) << line;
  return testing::ReadFile(dir / "out.a");
}

// The failure that reading the member of `archive` raises, or none.
std::optional<Failure> FailureReading(const std::string& archive) {
  try {
    StringSource source(archive);
    ReadAll(*OpenArchiveMember(source, "in/NODELIST.Z58", "nodelist.*"));
  } catch (const Failure& failure) {
    return failure;
  }
  return std::nullopt;
}

class ArchiveMember : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TABULON_READS_ARCHIVES)
      GTEST_SKIP() << "this build reads no archives (libarchive not found)";
    if (!Have("zip")) GTEST_SKIP() << "zip not found: no ZIP archives to read";
  }
};

TEST_F(ArchiveMember, TheFirstMatchingMemberIsStreamedWhereverItSits) {
  const struct {
    const char* what;
    std::string command;
    std::vector<std::pair<std::string, std::string>> files;
    const char* member;  // its name as the archive stores it
  } cases[] = {
      {"ZIP, at the top", "zip -q out.a NODELIST.358", {{"NODELIST.358", kList}}, "NODELIST.358"},
      {"ZIP, in a folder, after a readme",
       "zip -q -r out.a README.TXT lists",
       {{"README.TXT", "read me"}, {"lists/fido/nodelist.358", kList}},
       "lists/fido/nodelist.358"},
      {"ZIP, after a folder named like it",
       "zip -q -r out.a nodelist.d NODELIST.358",
       {{"nodelist.d/x.txt", "x"}, {"NODELIST.358", kList}},
       "NODELIST.358"},
      {"ZIP, stored", "zip -q -0 out.a NODELIST.358", {{"NODELIST.358", kList}}, "NODELIST.358"},
      {"7-Zip", "7z a -bd -t7z out.a NODELIST.358", {{"NODELIST.358", kList}}, "NODELIST.358"},
      {"7-Zip, its header not packed",
       "7z a -bd -t7z -mhc=off out.a NODELIST.358",
       {{"NODELIST.358", kList}},
       "NODELIST.358"},
      {"7-Zip, stored from a pipe",
       "cat NODELIST.358 | 7z a -bd -t7z -siNODELIST.358 out.a",
       {{"NODELIST.358", kList}},
       "NODELIST.358"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.command.find("7z") != std::string::npos && !Have("7z")) {
      std::cout << "7z not found: the 7-Zip case is skipped\n";
      continue;
    }
    const std::string archive = MadeArchive(c.command, c.files);
    ASSERT_EQ(KindOfFile(archive.substr(0, kSignatureLength)), ArchiveKind::kReadable);
    StringSource file(archive, 1000);
    file.stamp.size = static_cast<std::int64_t>(archive.size());
    file.stamp.modified_ns = 42;
    const auto member = OpenArchiveMember(file, "NODELIST.Z58", "nodelist.*");
    EXPECT_EQ(member->name(), c.member);
    EXPECT_EQ(ReadAll(*member, 17), kList);
    EXPECT_EQ(member->Stamp(), file.stamp) << "a member has the archive's stamp";
  }
}

TEST_F(ArchiveMember, NoMatchingMemberIs53AndADamagedArchive80) {
  const std::string archive =
      MadeArchive("zip -q out.a NODES.TXT OTHER.358", {{"NODES.TXT", "x"}, {"OTHER.358", kList}});
  const std::string ok = MadeArchive("zip -q out.a NODELIST.358", {{"NODELIST.358", kList}});
  // A stored member with one byte of its data changed: only its CRC tells.
  std::string changed = MadeArchive("zip -q -0 out.a NODELIST.358", {{"NODELIST.358", kList}});
  const auto field = [&](std::size_t at) {
    return static_cast<unsigned char>(changed[at]) | static_cast<unsigned char>(changed[at + 1])
                                                         << 8;
  };
  const std::size_t data = 30 + field(26) + field(28);
  ASSERT_EQ(changed.compare(data, 10, kList, 0, 10), 0);
  changed[data + 40] ^= 0x01;
  const struct {
    const char* what;
    std::string archive;
    int error;
    std::string detail_part;
  } cases[] = {
      {"no member matches", archive, 53, "no member matching nodelist.*"},
      {"cut short", ok.substr(0, ok.size() / 2), 80, ""},
      {"a data byte changed", changed, 80, ""},
      {"a signature and nothing else", std::string("PK\x03\x04", 4), 80, ""},
  };
  for (const auto& c : cases) {
    const std::optional<Failure> failure = FailureReading(c.archive);
    ASSERT_TRUE(failure.has_value()) << c.what;
    EXPECT_EQ(failure->number(), c.error) << c.what;
    EXPECT_EQ(failure->path(), "in/NODELIST.Z58") << c.what;
    EXPECT_NE(failure->detail().find(c.detail_part), std::string::npos)
        << c.what << ": " << failure->detail();
    EXPECT_FALSE(failure->detail().empty()) << c.what;
  }
}

// No RAR maker comes with Debian's main archive: the fixture is a RAR 4 archive written
// by hand, with members stored, a readme first and the list in a DOS folder.
TEST(ArchiveMemberRar, TheListInAStoredRarArchiveIsRead) {
  if (!TABULON_READS_ARCHIVES)
    GTEST_SKIP() << "this build reads no archives (libarchive not found)";
  const std::string archive = testing::ReadFile(TABULON_FIXTURES "/archives/nodelist.rar");
  ASSERT_EQ(KindOfFile(archive), ArchiveKind::kReadable);
  StringSource file(archive, 100);
  EXPECT_EQ(ReadAll(*OpenArchiveMember(file, "NODELIST.R58", "nodelist.*")), kList);
  // libarchive checks a RAR header's CRC (a stored member's data it hands on unchecked).
  std::string changed = archive;
  changed[changed.find("NODELIST.358")] = 'M';
  const std::optional<Failure> failure = FailureReading(changed);
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->number(), 80) << "the member's header CRC no longer matches";
  EXPECT_FALSE(failure->detail().empty());
}

// A RAR 4 archive: the fixture's marker and archive header, the file headers of `count`
// empty members, all named `name` or, where it holds a %d, numbered, then the
// fixture's members.
std::string RarWithMembersBefore(const char* name, std::size_t count) {
  using testing::Little;
  const std::string fixture = testing::ReadFile(TABULON_FIXTURES "/archives/nodelist.rar");
  std::string archive = fixture.substr(0, 0x14);
  archive.reserve(fixture.size() + count * 48);
  for (std::size_t i = 0; i < count; ++i) {
    char member[32];
    std::snprintf(member, sizeof member, name, static_cast<int>(i));
    const std::string_view named(member);
    // The type, flags (the data size given), size; data sizes, host, data CRC, DOS time,
    // version, method (stored), the name's size, attributes and the name; the header's
    // CRC is the low half of the CRC-32 of all that.
    std::string header = "\x74" + Little(0x8000, 2) + Little(32 + named.size(), 2) + Little(0, 8) +
                         '\0' + Little(0, 4) + Little(0x5A9B0000, 4) + "\x14\x30" +
                         Little(named.size(), 2) + Little(0x20, 4) + std::string(named);
    archive += Little(testing::Crc32(header), 2) + header;
  }
  return archive + fixture.substr(0x14);
}

// libarchive keeps 24 bytes for each RAR 4 member named as the one before, taken for a
// part of it: a made-up archive of a million such members held 24 MB. The bound counts
// every member passed over, so numbered ones show it too, and cheaply where a sanitizer
// moves every block that libarchive grows.
TEST(ArchiveMemberRar, MoreMembersBeforeTheListThanTheReadingHoldsAre80) {
  if (!TABULON_READS_ARCHIVES)
    GTEST_SKIP() << "this build reads no archives (libarchive not found)";
  StringSource parts(RarWithMembersBefore("NODES.TXT", 10));
  EXPECT_EQ(ReadAll(*OpenArchiveMember(parts, "NODELIST.R58", "nodelist.*")), kList);
  // The fixture's readme and this many more.
  const std::optional<Failure> failure =
      FailureReading(RarWithMembersBefore("N%07d.TXT", 16 * 1024 * 1024 / 24));
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->number(), 80);
  EXPECT_EQ(failure->detail(),
            "it holds more than 699050 members before one matching nodelist.*; reading past "
            "more would take more than 16 MB");
}

// Only the format the signature names is read: libarchive would take a RAR archive
// that ends like a ZIP archive for the ZIP archive, and read its member instead.
TEST_F(ArchiveMember, ARarArchiveThatEndsLikeAZipArchiveIsReadAsRar) {
  const std::string archive =
      testing::ReadFile(TABULON_FIXTURES "/archives/nodelist.rar") +
      MadeArchive("zip -q out.a NODELIST.358", {{"NODELIST.358", "not the list\r\n"}});
  StringSource file(archive, 100);
  EXPECT_EQ(ReadAll(*OpenArchiveMember(file, "NODELIST.R58", "nodelist.*")), kList);
}

// A header that 7z encrypted cannot be unpacked to be counted, nor by libarchive at all.
TEST_F(ArchiveMember, AnEncryptedSevenZipHeaderIs80AndSaysSo) {
  if (!Have("7z")) GTEST_SKIP() << "7z not found: no 7-Zip archive to encrypt";
  const std::optional<Failure> failure = FailureReading(
      MadeArchive("7z a -bd -t7z -mhe=on -pSecret out.a NODELIST.358", {{"NODELIST.358", kList}}));
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->number(), 80);
  EXPECT_EQ(failure->detail().rfind("its header could not be unpacked: ", 0), 0u)
      << failure->detail();
  EXPECT_NE(failure->detail().find("encrypted"), std::string::npos) << failure->detail();
}

// libarchive's own 7-Zip writer packs the header by LZMA2 when it packs the members so
// (7z packs it by LZMA): the fixture, written by it, holds a readme, a file list and the
// list. Such a header is unpacked by the library to be counted, as any other.
TEST(ArchiveMemberSevenZip, AHeaderPackedByLzma2IsRead) {
  if (!TABULON_READS_ARCHIVES)
    GTEST_SKIP() << "this build reads no archives (libarchive not found)";
  StringSource file(testing::ReadFile(TABULON_FIXTURES "/archives/nodelist-lzma2-header.7z"), 100);
  const auto member = OpenArchiveMember(file, "NODELIST.7Z", "nodelist.*");
  EXPECT_EQ(member->name(), "NODELIST.358");
  EXPECT_EQ(ReadAll(*member), kList);
}

TEST(ArchiveKind, SignaturesTellTheArchives) {
  const struct {
    std::string head;
    ArchiveKind kind;
  } cases[] = {
      {std::string("PK\x03\x04\x14\x00", 6), ArchiveKind::kReadable},
      {"7z\xBC\xAF\x27\x1C", ArchiveKind::kReadable},
      {"Rar!\x1A\x07", ArchiveKind::kReadable},
      {"\x1a\x08NODE", ArchiveKind::kUnreadable},  // ARC, method 8
      {"\x1a\x01", ArchiveKind::kUnreadable},
      {"\x1a\x1f", ArchiveKind::kUnreadable},
      {"\x60\xEA\x26\x00", ArchiveKind::kUnreadable},  // ARJ
      {"\x1a", ArchiveKind::kNone},                    // an empty list
      {"\x1a\x20", ArchiveKind::kNone},
      {std::string("\x1a\x00", 2), ArchiveKind::kNone},
      {"PK\x05\x06", ArchiveKind::kNone},
      {"Rar!", ArchiveKind::kNone},
      {";A Corv", ArchiveKind::kNone},
      {"", ArchiveKind::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(KindOfFile(c.head), c.kind) << c.head;
}

TEST(ArchiveKind, ArcAndArjAre73UnpackItFirst) {
  for (const std::string head : {"\x1a\x08NODELIST.358", "\x60\xEA\x26\x00\x0b"}) {
    try {
      NodelistInput input(std::make_unique<StringSource>(head), "NODELIST.A58", "nodelist.*",
                          ArchiveReading());
      ADD_FAILURE() << "read as a list";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), 73);
      EXPECT_EQ(failure.path(), "NODELIST.A58");
      EXPECT_NE(failure.detail().find("unpack it first"), std::string::npos);
    }
  }
}

TEST(ArchiveKind, AnInputHandsOutAPlainListWhole) {
  NodelistInput input(std::make_unique<StringSource>(kList, 2), "NODELIST.358", "nodelist.*",
                      ArchiveReading());
  EXPECT_EQ(ReadAll(input, 5), kList) << "the bytes read to tell an archive come first";
}

}  // namespace
}  // namespace tabulon
