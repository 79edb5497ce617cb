// The file-system rules that both file systems keep alike: handles, name resolution
// with case folding, the error numbers, 55 for the file being read, deletion and the
// wildcard search. Each test runs on the real disk and on the in-memory tree.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "platform/memory_file_system.h"
#include "platform/posix_file_system.h"
#include "support/child_process.h"
#include "support/failure_of.h"
#include "support/file_world.h"
#include "support/temp_dir.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;

using testing::FailureOf;

using testing::FileWorld;

struct WorldKind {
  const char* name;
  std::unique_ptr<FileWorld> (*make)();
};

class FileSystemTest : public ::testing::TestWithParam<WorldKind> {
 protected:
  void SetUp() override { world_ = GetParam().make(); }
  FileWorld& world() { return *world_; }
  FileSystem& files() { return world_->files(); }

 private:
  std::unique_ptr<FileWorld> world_;
};

TEST_P(FileSystemTest, HandlesTakeTheLowestFreeNumber) {
  world().File("a.txt", "a");
  EXPECT_EQ(files().Open("a.txt", OpenMode::kRead), 1);
  EXPECT_EQ(files().Open("a.txt", OpenMode::kRead), 2);
  EXPECT_EQ(files().Open("b.txt", OpenMode::kAppend), 3);
  files().Close(2);
  files().Close(2);   // not open: nothing happens
  files().Close(40);  // never was
  EXPECT_EQ(files().Open("a.txt", OpenMode::kRead), 2);
  EXPECT_EQ(files().Open("a.txt", OpenMode::kRead), 4);
  files().CloseAll();
  EXPECT_EQ(files().Open("a.txt", OpenMode::kRead), 1);
  EXPECT_EQ(FailureOf([&] { files().Read(9, nullptr, 0); }), 52);
}

TEST_P(FileSystemTest, ResolvesNamesByCaseBothWaysExactNameFirst) {
  world().Dir("Nodes");
  world().File("Nodes/NodeList.233", "nodelist");
  world().File("lower.txt", "lower");
  world().File("UPPER.TXT", "upper");
  world().File("same.txt", "small");
  world().File("SAME.TXT", "capital");
  EXPECT_EQ(world().ReadFile("nodes/nodelist.233"), "nodelist");
  EXPECT_EQ(world().ReadFile("NODES/NODELIST.233"), "nodelist");
  EXPECT_EQ(world().ReadFile("LOWER.TXT"), "lower");
  EXPECT_EQ(world().ReadFile("upper.txt"), "upper");
  EXPECT_EQ(world().ReadFile("same.txt"), "small");
  EXPECT_EQ(world().ReadFile("SAME.TXT"), "capital");
  EXPECT_EQ(files().Identify("NODES/nodelist.233"), files().Identify("Nodes/NodeList.233"));
  EXPECT_NE(files().Identify("same.txt"), files().Identify("SAME.TXT"));
  // Only ASCII letters fold: the UTF-8 bytes of "å" never find "ä".
  world().File("nodes-\xc3\xa4.html", "a-umlaut");
  EXPECT_EQ(files().Identify("nodes-\xc3\xa5.html"), std::nullopt);
  EXPECT_EQ(world().ReadFile("NODES-\xc3\xa4.HTML"), "a-umlaut");

  // A file written under another case is the existing one, not a second file.
  int handle = files().Open("lower.TXT", OpenMode::kAppend);
  files().Seek(handle, 5);
  files().Write(handle, "+");
  files().Close(handle);
  EXPECT_EQ(world().Bytes("lower.txt"), "lower+");
  EXPECT_EQ(world().Bytes("lower.TXT"), std::nullopt);

  // A new file takes the name as given, in the directory the path resolves to.
  handle = files().Open("NODES/Page.Html", OpenMode::kBytes);
  files().Write(handle, "page");
  files().Close(handle);
  EXPECT_EQ(world().Bytes("Nodes/Page.Html"), "page");
  std::vector<std::string> names = world().Listing("Nodes");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"NodeList.233", "Page.Html"})) << "no other entry appears";
}

TEST_P(FileSystemTest, AppendingNeverTruncatesAndPositionsAreBytes) {
  world().File("page.html", "0123456789");
  const int handle = files().Open("page.html", OpenMode::kAppend);
  EXPECT_EQ(files().Size(handle), 10);
  EXPECT_EQ(files().Position(handle), 0);
  files().Seek(handle, 4);
  files().Write(handle, "ab");
  EXPECT_EQ(files().Position(handle), 6);
  files().Seek(handle, 10);
  files().Write(handle, "\r\n");
  files().Write(handle, "");
  files().Close(handle);
  EXPECT_EQ(world().Bytes("page.html"), "0123ab6789\r\n");
}

struct OpenCase {
  const char* path;
  OpenMode mode;
  int error;
};

TEST_P(FileSystemTest, RefusedOpensGiveTheirErrorNumbers) {
  world().Dir("sub");
  world().File("file.txt", "x");
  const std::string long_name(300, 'n');
  const OpenCase cases[] = {
      {"", OpenMode::kRead, 52},
      {"", OpenMode::kAppend, 52},
      {"node*.233", OpenMode::kRead, 64},
      {"page?.html", OpenMode::kAppend, 64},
      {"s*b/file.txt", OpenMode::kRead, 64},
      {long_name.c_str(), OpenMode::kRead, 64},
      {long_name.c_str(), OpenMode::kAppend, 64},
      {"missing.txt", OpenMode::kRead, 53},
      {"sub/missing.txt", OpenMode::kRead, 53},
      {"nodir/file.txt", OpenMode::kRead, 76},
      {"nodir/page.html", OpenMode::kAppend, 76},
      {"nodir/deeper/page.html", OpenMode::kBytes, 76},
      {"file.txt/page.html", OpenMode::kAppend, 76},
      {"sub", OpenMode::kRead, 75},
      {"SUB", OpenMode::kRead, 75},
      {"sub", OpenMode::kAppend, 75},
      {"sub", OpenMode::kBytes, 75},
  };
  for (const OpenCase& c : cases) {
    EXPECT_EQ(FailureOf([&] { files().Open(c.path, c.mode); }), c.error)
        << "'" << std::string(c.path).substr(0, 40) << "' mode " << static_cast<int>(c.mode);
  }
  EXPECT_EQ(world().Listing("").size(), 2u) << "a refused open creates nothing";
  EXPECT_EQ(FailureOf([&] { files().Open("file.txt", OpenMode::kRead); }), 0);
}

TEST_P(FileSystemTest, WritingTheFileBeingReadIs55) {
  world().File("nodelist.233", "x");
  const int reading = files().Open("nodelist.233", OpenMode::kRead);
  EXPECT_TRUE(files().IsOpenForReading(files().Identity(reading)));
  EXPECT_EQ(FailureOf([&] { files().Open("nodelist.233", OpenMode::kAppend); }), 55);
  EXPECT_EQ(FailureOf([&] { files().Open("NODELIST.233", OpenMode::kBytes); }), 55);
  const int writing = files().Open("page.html", OpenMode::kAppend);
  EXPECT_FALSE(files().IsOpenForReading(files().Identity(writing))) << "a write handle is no reader";
  files().Close(reading);
  EXPECT_FALSE(files().IsOpenForReading(*files().Identify("nodelist.233")));
  EXPECT_EQ(FailureOf([&] { files().Close(files().Open("nodelist.233", OpenMode::kAppend)); }), 0);
  EXPECT_EQ(world().Bytes("nodelist.233"), "x");
}

TEST_P(FileSystemTest, DeletesTheOneFileNamed) {
  world().Dir("sub");
  world().File("PAGE.HTML", "old");
  world().File("page1.html", "keep");
  world().File("sub/x.html", "keep");
  EXPECT_EQ(FailureOf([&] { files().Delete("page.html"); }), 0);
  EXPECT_EQ(world().Bytes("PAGE.HTML"), std::nullopt);
  EXPECT_EQ(world().Bytes("page1.html"), "keep");
  EXPECT_EQ(FailureOf([&] { files().Delete("page.html"); }), 53);
  EXPECT_EQ(FailureOf([&] { files().Delete(""); }), 53);
  EXPECT_EQ(FailureOf([&] { files().Delete("page?.html"); }), 64);
  EXPECT_EQ(FailureOf([&] { files().Delete("*"); }), 64);
  EXPECT_EQ(FailureOf([&] { files().Delete("sub"); }), 75);
  EXPECT_EQ(FailureOf([&] { files().Delete("nodir/x.html"); }), 76);
  EXPECT_EQ(world().Bytes("page1.html"), "keep");
  EXPECT_EQ(world().Bytes("sub/x.html"), "keep");
}

TEST_P(FileSystemTest, InspectTellsWhatANameIsWithoutChangingIt) {
  world().Dir("Site");
  world().File("Site/Nodes.html", "page");
  const std::vector<std::string> before = world().Listing("Site");
  const EntryInfo page = files().Inspect("SITE/nodes.HTML");
  EXPECT_EQ(page.path, "Site/Nodes.html") << "the folder and the name as found";
  EXPECT_EQ(page.type, EntryType::kFile);
  EXPECT_EQ(page.id, files().Identify("Site/Nodes.html"));
  EXPECT_TRUE(page.writable);
  const EntryInfo missing = files().Inspect("site/new.html");
  EXPECT_EQ(missing.type, EntryType::kMissing);
  EXPECT_EQ(missing.path, "Site/new.html");
  EXPECT_EQ(files().Inspect("site").type, EntryType::kDirectory);
  EXPECT_EQ(files().Inspect("site/").type, EntryType::kDirectory);
  EXPECT_EQ(FailureOf([&] { files().Inspect("nodir/page.html"); }), 76);
  EXPECT_EQ(FailureOf([&] { files().Inspect("Site/Nodes.html/x"); }), 76);
  EXPECT_EQ(FailureOf([&] { files().Inspect("page*.html"); }), 64);
  EXPECT_EQ(FailureOf([&] { files().Inspect(""); }), 52);
  EXPECT_EQ(world().Listing("Site"), before);
}

TEST_P(FileSystemTest, NewFilesAreMadeApartAndRenamedIntoPlace) {
  world().Dir("site");
  world().File("site/page.html", "old");
  const NewFile first = files().CreateUnique("site/.page.html.");
  const NewFile second = files().CreateUnique("site/.page.html.");
  EXPECT_NE(first.path, second.path);
  EXPECT_TRUE(first.path.starts_with("site/.page.html.")) << first.path;
  EXPECT_NE(files().Identity(first.handle), files().Identity(second.handle));
  files().Write(first.handle, "new");
  files().SetPermissions(first.handle, 0640);
  files().Sync(first.handle);
  const FileId made = files().Identity(first.handle);
  EXPECT_EQ(FailureOf([&] { files().CreateUnique("nodir/.page.html."); }), 76);

  files().Rename(first.path, "site/page.html");
  EXPECT_EQ(world().Bytes("site/page.html"), "new");
  EXPECT_EQ(files().Inspect("site/page.html").permissions, 0640u);
  EXPECT_EQ(files().Identify("site/page.html"), made);
  EXPECT_EQ(FailureOf([&] { files().Rename(first.path, "site/page.html"); }), 53) << "it is gone from its name";

  // Deleted only while the name is still that file.
  EXPECT_FALSE(files().DeleteIfSame("site/page.html", files().Identity(second.handle)));
  EXPECT_FALSE(files().DeleteIfSame("site/PAGE.HTML", made)) << "the name is taken exactly";
  EXPECT_TRUE(files().DeleteIfSame(second.path, files().Identity(second.handle)));
  EXPECT_FALSE(files().DeleteIfSame(second.path, files().Identity(second.handle)));
  files().CloseAll();
  EXPECT_EQ(world().Listing("site"), std::vector<std::string>{"page.html"});
}

TEST_P(FileSystemTest, SearchYieldsTheFirstRegularMatchInDirectoryOrder) {
  world().Dir("nl");
  world().Dir("nl/nodelist.001");
  world().File("nl/NodeList", "no extension");
  world().File("nl/nodelist.233", "");
  world().File("nl/nodelist.html", "");
  world().File("nl/other.233", "");
  world().File("nl/nodelist.233.bak", "");
  const std::vector<std::string> listing = world().Listing("nl");
  // The first of `candidates` in directory order, upper-cased; `skip` passed over.
  const auto first = [&](const std::vector<std::string>& candidates, const std::string& skip = "") {
    for (const std::string& name : listing)
      if (name != skip && std::find(candidates.begin(), candidates.end(), name) != candidates.end())
        return UCase(name);
    return Text();
  };
  const std::vector<std::string> nodelists = {"NodeList", "nodelist.233", "nodelist.html"};
  EXPECT_EQ(files().FindFirstMatch("nl/nodelist.*", {}), first(nodelists));
  EXPECT_EQ(files().FindFirstMatch("NL/NODELIST.*", {}), first(nodelists));
  const std::string found = first(nodelists);
  std::string found_as_listed;
  for (const std::string& name : listing)
    if (UCase(name) == found) found_as_listed = name;
  EXPECT_EQ(files().FindFirstMatch("nl/nodelist.*", {{*files().Identify("nl/" + found_as_listed)}, ""}),
            first(nodelists, found_as_listed));
  // Names that begin with the prefix, in any case of its ASCII letters, are passed over.
  EXPECT_EQ(files().FindFirstMatch("nl/*.233", {{}, "NODELIST."}), "OTHER.233");
  EXPECT_EQ(files().FindFirstMatch("nl/*.233", {}), first({"nodelist.233", "other.233"}));
  EXPECT_EQ(files().FindFirstMatch("nl/nodel?st.2?3", {}), "NODELIST.233");
  EXPECT_EQ(files().FindFirstMatch("nl/nodelist", {}), "NODELIST");
  EXPECT_EQ(files().FindFirstMatch("nl/nodelist.001", {}), "") << "directories never match";
  EXPECT_EQ(files().FindFirstMatch("nl/", {}),
            first({"NodeList", "nodelist.233", "nodelist.html", "other.233", "nodelist.233.bak"}));
  EXPECT_EQ(files().FindFirstMatch("nl/zone.*", {}), "");
  EXPECT_EQ(files().FindFirstMatch("missing/nodelist.*", {}), "") << "a missing directory is no error";
  EXPECT_EQ(files().FindFirstMatch("nl/other.233/x.*", {}), "");
  for (const char* bad : {".*", "nl/.*", "n?/nodelist.*", "*/nodelist.*"})
    EXPECT_EQ(FailureOf([&] { files().FindFirstMatch(bad, {}); }), 64) << bad;

  // Counted, the search sees every match, and names the first as it is on disk.
  struct Counted {
    const char* pattern;
    std::string skip;  // as listed, or none
    int files;
  };
  const Counted counted[] = {
      {"nl/nodelist.*", "", 3}, {"NL/NODELIST.*", found_as_listed, 2}, {"nl/zone.*", "", 0}, {"nl/nodelist.001", "", 0}};
  for (const Counted& c : counted) {
    MatchCount count;
    SearchSkips skip;
    if (!c.skip.empty()) skip.files.push_back(*files().Identify("nl/" + c.skip));
    const Text first_match = files().FindFirstMatch(c.pattern, skip, &count);
    EXPECT_EQ(first_match, files().FindFirstMatch(c.pattern, skip)) << c.pattern << ": the same first match";
    EXPECT_EQ(count.files, c.files) << c.pattern;
    EXPECT_EQ(UCase(count.first_on_disk), first_match) << c.pattern;
    if (c.files > 0) {
      EXPECT_NE(std::find(listing.begin(), listing.end(), count.first_on_disk), listing.end())
          << c.pattern << ": " << count.first_on_disk << " is a name on disk";
    }
  }
}

TEST_P(FileSystemTest, EmptySearchLooksAtTheCurrentDirectory) {
  world().Dir("only-a-directory");
  EXPECT_EQ(files().FindFirstMatch("", {}), "");
  world().File("Index.html", "");
  EXPECT_EQ(files().FindFirstMatch("", {}), "INDEX.HTML");
}

INSTANTIATE_TEST_SUITE_P(BothFileSystems, FileSystemTest,
                         ::testing::Values(WorldKind{"Posix", testing::MakePosixFileWorld},
                                           WorldKind{"Memory", testing::MakeMemoryFileWorld}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PosixFileSystemTest, PermissionsAsAnUnprivilegedUser) {
  testing::UnprivilegedFolder dir;
  testing::WriteFile(dir / "readonly.html", "old page");
  testing::WriteFile(dir / "secret.233", "nodelist");
  fs::permissions(dir / "readonly.html", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir / "secret.233", fs::perms::owner_write);
  const std::string base = dir.path().string() + "/";
  const auto as_user = [&](const std::function<void(PosixFileSystem&)>& action) {
    return dir.Run([&] {
      PosixFileSystem files;
      action(files);
      return testing::ChildRun{0, {}};
    });
  };
  const testing::ChildRun first = as_user([&](PosixFileSystem& files) { files.Open(base + "READONLY.HTML", OpenMode::kAppend); });
  if (first.status == testing::kCannotSwitchUser) GTEST_SKIP() << first.text;
  EXPECT_EQ(first.status, 75) << "a read-only page cannot be opened for writing";
  EXPECT_EQ(as_user([&](PosixFileSystem& files) { files.Delete(base + "readonly.html"); }).status, 75)
      << "a read-only page is not deleted";
  EXPECT_EQ(as_user([&](PosixFileSystem& files) { files.Open(base + "secret.233", OpenMode::kRead); }).status, 75);
  EXPECT_EQ(testing::ReadFile(dir / "readonly.html"), "old page");
}

TEST(PosixFileSystemTest, AShortWriteIsTakenBackAndClosesTheHandle) {
  testing::TempDir dir;
  const std::string page = (dir / "page.html").string();
  testing::WriteFile(page, "line 1\r\n");
  // A file-size limit makes the kernel write only part of the line.
  const int status = testing::InChild([&]() -> testing::ChildRun {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{12, 12};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return {97, "setrlimit failed"};
    PosixFileSystem files;
    const int handle = files.Open(page, OpenMode::kAppend);
    files.Seek(handle, 8);
    const int error = FailureOf([&] { files.Write(handle, "line 2\r\n"); });
    if (files.Open(page, OpenMode::kRead) != handle) return {96, "the handle was not freed"};
    return {error, {}};
  }).status;
  EXPECT_EQ(status, 61);
  EXPECT_EQ(testing::ReadFile(page), "line 1\r\n") << "no half line is left";
}

TEST(PosixFileSystemTest, DiskFullOnWriting) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "/dev/full is not there";
  PosixFileSystem files;
  const int handle = files.Open("/dev/full", OpenMode::kAppend);
  EXPECT_EQ(FailureOf([&] { files.Write(handle, "x\r\n"); }), 61);
  EXPECT_EQ(FailureOf([&] { files.Position(handle); }), 52) << "the handle is closed";
}

TEST(PosixFileSystemTest, SearchFollowsSymlinksToRegularFilesOnly) {
  testing::TempDir dir;
  fs::create_directory(dir / "real");
  testing::WriteFile(dir / "real" / "nodelist.233", "");
  fs::create_directory_symlink(dir / "real", dir / "nodelist.dir");
  fs::create_symlink(dir / "nowhere", dir / "nodelist.bad");
  PosixFileSystem files;
  const std::string base = dir.path().string() + "/";
  EXPECT_EQ(files.FindFirstMatch(base + "nodelist.*", {}), "");
  fs::create_symlink(dir / "real" / "nodelist.233", dir / "nodelist.lnk");
  EXPECT_EQ(files.FindFirstMatch(base + "nodelist.*", {}), "NODELIST.LNK");
  EXPECT_EQ(files.FindFirstMatch(base + "nodelist.*", {{*files.Identify(base + "real/nodelist.233")}, ""}), "")
      << "the link is the file it points to";
}

TEST(PosixFileSystemTest, ResolvePathKeepsWhatMatchesNothing) {
  testing::TempDir dir;
  fs::create_directory(dir / "Data");
  testing::WriteFile(dir / "Data" / "Cfg.Txt", "");
  const std::string base = dir.path().string();
  EXPECT_EQ(ResolvePath(base + "/DATA/CFG.TXT"), base + "/Data/Cfg.Txt");
  EXPECT_EQ(ResolvePath(base + "/data//./cfg.txt"), base + "/Data//./Cfg.Txt");
  EXPECT_EQ(ResolvePath(base + "/DATA/New.Html"), base + "/Data/New.Html");
  EXPECT_EQ(ResolvePath(base + "/NODIR/CFG.TXT"), base + "/NODIR/CFG.TXT");
  EXPECT_EQ(ResolvePath(base + "/data/"), base + "/Data/");
}

}  // namespace
}  // namespace tabulon
