// The file-system rules that both file systems keep alike: handles, name resolution
// with case folding, the error numbers, new files written and renamed into place,
// deletion of the file made and the wildcard search. Each test runs on the real disk and on the
// in-memory tree.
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
#include "support/file_system_world.h"
#include "support/temp_dir.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;

using testing::FailureOf;

using testing::FileSystemWorld;

class FileSystemTest : public ::testing::TestWithParam<testing::WorldKind<FileSystemWorld>> {
 protected:
  void SetUp() override { world_ = GetParam().make(); }
  FileSystemWorld& world() { return *world_; }
  FileSystem& files() { return world_->files(); }

 private:
  std::unique_ptr<FileSystemWorld> world_;
};

TEST_P(FileSystemTest, HandlesTakeTheLowestFreeNumber) {
  world().File("a.txt", "a");
  EXPECT_EQ(files().Open("a.txt"), 1);
  EXPECT_EQ(files().Open("a.txt"), 2);
  EXPECT_EQ(files().CreateUnique(".b.txt.").handle, 3)
      << "a new file takes the next free handle too";
  files().Close(2);
  files().Close(2);   // not open: nothing happens
  files().Close(40);  // never was
  EXPECT_EQ(files().Open("a.txt"), 2);
  EXPECT_EQ(files().Open("a.txt"), 4);
  files().CloseAll();
  EXPECT_EQ(files().Open("a.txt"), 1);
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

  // A page named under another case is the existing file, and a new page takes the name
  // as given in the folder the path resolves to.
  EXPECT_EQ(files().Inspect("lower.TXT").path, "lower.txt");
  EXPECT_EQ(files().Inspect("lower.TXT").id, files().Identify("lower.txt"));
  const EntryInfo page = files().Inspect("NODES/Page.Html");
  EXPECT_EQ(page.type, EntryType::kMissing);
  EXPECT_EQ(page.path, "Nodes/Page.Html");
  const NewFile made = files().CreateUnique("Nodes/.Page.Html.");
  files().Write(made.handle, "page");
  files().Close(made.handle);
  files().Rename(made.path, page.path);
  EXPECT_EQ(world().Bytes("Nodes/Page.Html"), "page");
  std::vector<std::string> names = world().Listing("Nodes");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"NodeList.233", "Page.Html"}))
      << "no other entry appears";
}

TEST_P(FileSystemTest, WritesFollowOneAnotherAndReadsAreInOrder) {
  const NewFile page = files().CreateUnique(".page.html.");
  files().Write(page.handle, "0123");
  files().Write(page.handle, "ab");
  files().Write(page.handle, "");
  files().Write(page.handle, "\r\n");
  files().Close(page.handle);
  EXPECT_EQ(world().Bytes(std::string(page.path)), "0123ab\r\n");
  const int reading = files().Open(page.path);
  char bytes[4];
  EXPECT_EQ(files().Read(reading, bytes, 4), 4u);
  EXPECT_EQ(std::string(bytes, 4), "0123");
  EXPECT_EQ(world().ReadAll(reading), "ab\r\n") << "each read goes on where the last one ended";
  EXPECT_EQ(files().Read(reading, bytes, 4), 0u);
  EXPECT_EQ(FailureOf([&] { files().Write(reading, "x"); }), 75)
      << "a file opened for reading is not written";
  EXPECT_EQ(world().Bytes(std::string(page.path)), "0123ab\r\n");
}

struct RefusalCase {
  const char* path;
  int error;
};

TEST_P(FileSystemTest, RefusedOpensGiveTheirErrorNumbers) {
  world().Dir("sub");
  world().File("file.txt", "x");
  const std::string long_name(300, 'n');
  const RefusalCase opens[] = {
      {"", 52},
      {"node*.233", 64},
      {"s*b/file.txt", 64},
      {long_name.c_str(), 64},
      {"missing.txt", 53},
      {"sub/missing.txt", 53},
      {"nodir/file.txt", 76},
      {"sub", 75},
      {"SUB", 75},
  };
  for (const RefusalCase& c : opens) {
    EXPECT_EQ(FailureOf([&] { files().Open(c.path); }), c.error)
        << "open '" << std::string(c.path).substr(0, 40) << "'";
  }
  const std::string long_prefix = long_name + ".";
  const RefusalCase creates[] = {
      {"page?.html.", 64},          {long_prefix.c_str(), 64},
      {"nodir/.page.html.", 76},    {"nodir/deeper/.page.html.", 76},
      {"file.txt/.page.html.", 76},
  };
  for (const RefusalCase& c : creates) {
    EXPECT_EQ(FailureOf([&] { files().CreateUnique(c.path); }), c.error)
        << "create '" << std::string(c.path).substr(0, 40) << "'";
  }
  EXPECT_EQ(world().Listing("").size(), 2u) << "a refused open or create makes nothing";
  EXPECT_EQ(FailureOf([&] { files().Open("file.txt"); }), 0);
}

TEST_P(FileSystemTest, AFileIsKnownByItsIdentityWhateverNameReachesIt) {
  world().File("nodelist.233", "x");
  const int reading = files().Open("NODELIST.233");
  EXPECT_EQ(files().Identity(reading), files().Identify("nodelist.233"));
  const NewFile page = files().CreateUnique(".page.html.");
  EXPECT_NE(files().Identity(page.handle), files().Identity(reading));
  EXPECT_EQ(files().Identify(page.path), files().Identity(page.handle));
  files().Close(reading);
  EXPECT_EQ(files().Identify("nodelist.233"), files().Identify("Nodelist.233"))
      << "closing changes nothing";
  EXPECT_EQ(FailureOf([&] { files().Identity(reading); }), 52) << "the handle is closed";
  EXPECT_EQ(world().Bytes("nodelist.233"), "x");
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
  EXPECT_EQ(FailureOf([&] { files().Rename(first.path, "site/page.html"); }), 53)
      << "it is gone from its name";

  // Deleted only while the name is still that file.
  EXPECT_FALSE(files().DeleteIfSame("site/page.html", files().Identity(second.handle)));
  EXPECT_FALSE(files().DeleteIfSame("site/PAGE.HTML", made)) << "the name is taken exactly";
  EXPECT_TRUE(files().DeleteIfSame(second.path, files().Identity(second.handle)));
  EXPECT_FALSE(files().DeleteIfSame(second.path, files().Identity(second.handle)));
  EXPECT_FALSE(files().DeleteIfSame("site", made)) << "a folder is no such file";
  EXPECT_FALSE(files().DeleteIfSame("nodir/page.html", made));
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
  EXPECT_EQ(
      files().FindFirstMatch("nl/nodelist.*", {{*files().Identify("nl/" + found_as_listed)}, ""}),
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
  EXPECT_EQ(files().FindFirstMatch("missing/nodelist.*", {}), "")
      << "a missing directory is no error";
  EXPECT_EQ(files().FindFirstMatch("nl/other.233/x.*", {}), "");
  for (const char* bad : {".*", "nl/.*", "n?/nodelist.*", "*/nodelist.*"})
    EXPECT_EQ(FailureOf([&] { files().FindFirstMatch(bad, {}); }), 64) << bad;

  // Counted, the search sees every match, and names the first as it is on disk.
  struct Counted {
    const char* pattern;
    std::string skip;  // as listed, or none
    int files;
  };
  const Counted counted[] = {{"nl/nodelist.*", "", 3},
                             {"NL/NODELIST.*", found_as_listed, 2},
                             {"nl/zone.*", "", 0},
                             {"nl/nodelist.001", "", 0}};
  for (const Counted& c : counted) {
    MatchCount count;
    SearchSkips skip;
    if (!c.skip.empty()) skip.files.push_back(*files().Identify("nl/" + c.skip));
    const Text first_match = files().FindFirstMatch(c.pattern, skip, &count);
    EXPECT_EQ(first_match, files().FindFirstMatch(c.pattern, skip))
        << c.pattern << ": the same first match";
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
                         ::testing::ValuesIn(testing::kBothFileSystemWorlds), testing::kWorldName);

TEST(PosixFileSystemTest, PermissionsAsAnUnprivilegedUser) {
  testing::UnprivilegedFolder dir;
  testing::WriteFile(dir / "readonly.html", "old page");
  testing::WriteFile(dir / "secret.233", "nodelist");
  fs::permissions(dir / "readonly.html",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir / "secret.233", fs::perms::owner_write);
  const std::string base = dir.path().string() + "/";
  const auto as_user = [&](const std::function<void(PosixFileSystem&)>& action) {
    return dir.Run([&] {
      PosixFileSystem files;
      action(files);
      return testing::ChildRun{0, {}};
    });
  };
  const testing::ChildRun first = as_user([&](PosixFileSystem& files) {
    const EntryInfo page = files.Inspect(base + "READONLY.HTML");
    if (page.path != base + "readonly.html" || page.type != EntryType::kFile)
      Raise(Error::kFileNotFound);
    if (page.writable) Raise(Error::kPathFileAccessError);
  });
  if (first.status == testing::kCannotSwitchUser) GTEST_SKIP() << first.text;
  EXPECT_EQ(first.status, 0) << "a read-only page is found and known as not writable";
  EXPECT_EQ(as_user([&](PosixFileSystem& files) { files.Open(base + "secret.233"); }).status, 75);
  EXPECT_EQ(testing::ReadFile(dir / "readonly.html"), "old page");
}

TEST(PosixFileSystemTest, AShortWriteIsTakenBackAndClosesTheHandle) {
  testing::TempDir dir;
  const std::string page = (dir / "page.html").string();
  testing::WriteFile(page, "old\r\n");
  // A file-size limit makes the kernel write only part of the line.
  const int status = testing::InChild([&]() -> testing::ChildRun {
                       std::signal(SIGXFSZ, SIG_IGN);
                       const rlimit limit{12, 12};
                       if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return {97, "setrlimit failed"};
                       PosixFileSystem files;
                       const NewFile made = files.CreateUnique(page + ".");
                       files.Write(made.handle, "line 1\r\n");
                       const int error = FailureOf([&] { files.Write(made.handle, "line 2\r\n"); });
                       if (files.Open(page) != made.handle) return {96, "the handle was not freed"};
                       files.Rename(made.path, page);
                       return {error, {}};
                     }).status;
  EXPECT_EQ(status, 61);
  EXPECT_EQ(testing::ReadFile(page), "line 1\r\n") << "no half line is left";
}

TEST(PosixFileSystemTest, AWriteRefusedWhollyIs61AndClosesTheHandle) {
  testing::TempDir dir;
  const std::string prefix = (dir / ".page.html.").string();
  // At the file-size limit the kernel takes no byte of the line (EFBIG), as a full disk does.
  const int status = testing::InChild([&]() -> testing::ChildRun {
                       std::signal(SIGXFSZ, SIG_IGN);
                       PosixFileSystem files;
                       const NewFile made = files.CreateUnique(prefix);
                       files.Write(made.handle, "line 1\r\n");
                       const rlimit limit{8, 8};
                       if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return {97, "setrlimit failed"};
                       const int error = FailureOf([&] { files.Write(made.handle, "line 2\r\n"); });
                       if (FailureOf([&] { files.Identity(made.handle); }) != 52)
                         return {96, "the handle is still open"};
                       return {error, {}};
                     }).status;
  EXPECT_EQ(status, 61);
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
  EXPECT_EQ(files.FindFirstMatch(base + "nodelist.*",
                                 {{*files.Identify(base + "real/nodelist.233")}, ""}),
            "")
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
