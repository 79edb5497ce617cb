// The thin file-system calls, answered alike by the real disk and the in-memory tree:
// what stat says, folders listed in their order, files made exclusively beside others,
// written, renamed and removed relative to an open folder, and the errno of each refusal.
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "support/file_system_world.h"

namespace tabulon {
namespace {

using testing::FileSystemWorld;

// Every expectation here must hold for each parameter's world, so a test may rely only on
// behaviour they share. SetUp asks the parameter for a world before each test body, and the tests
// build their files through it with relative paths.
class FileSystemTest : public ::testing::TestWithParam<testing::WorldKind<FileSystemWorld>> {
 protected:
  void SetUp() override { world_ = GetParam().make(); }
  FileSystemWorld& world() { return *world_; }
  FileSystem& files() { return world_->files(); }
  // EXPECT stands here because gtest's ASSERT needs a function returning void. A refusal marks the
  // test failed, and the pointer comes back as OpenFolder left it.
  std::unique_ptr<Folder> Open(const std::string& path) {
    std::unique_ptr<Folder> folder;
    EXPECT_EQ(files().OpenFolder(path, folder), 0) << path;
    return folder;
  }

 private:
  std::unique_ptr<FileSystemWorld> world_;
};

TEST_P(FileSystemTest, StatTellsKindIdentityAndSize) {
  world().Dir("site");
  world().File("site/page.html", "12345");
  FileStat page;
  ASSERT_EQ(files().Stat("site/page.html", page), 0);
  EXPECT_EQ(page.kind, FileKind::kFile);
  EXPECT_EQ(page.size, 5);
  // No link stands at this name, so both calls must reach the same file and give one identity.
  FileStat again;
  ASSERT_EQ(files().LinkStat("site/page.html", again), 0);
  EXPECT_EQ(again.id, page.id);
  FileStat folder;
  ASSERT_EQ(files().Stat("site", folder), 0);
  EXPECT_EQ(folder.kind, FileKind::kDirectory);
  EXPECT_NE(folder.id, page.id);
  // POSIX stat refuses an empty path with ENOENT, so this layer has to give it a meaning of its
  // own.
  EXPECT_EQ(files().Stat("", folder), 0) << "the current folder";
  // 300 bytes is over the usual limit of 255 for one name.
  const std::string long_name(300, 'n');
  // A parent that does not exist is ENOENT, while a regular file used as a parent is ENOTDIR.
  const std::pair<std::string, int> refusals[] = {
      {"site/missing.html", ENOENT}, {"nodir/page.html", ENOENT}, {"site/page.html/x", ENOTDIR},
      {long_name, ENAMETOOLONG},     {"SITE/page.html", ENOENT},  // names are taken exactly here
  };
  for (const auto& [path, error] : refusals) {
    FileStat stat;
    EXPECT_EQ(files().Stat(path, stat), error) << path.substr(0, 40);
    EXPECT_EQ(files().LinkStat(path, stat), error) << path.substr(0, 40);
  }
}

TEST_P(FileSystemTest, AFolderListsItsEntriesOnly) {
  world().Dir("nl");
  world().File("nl/b.233", "");
  world().File("nl/a.233", "");
  world().Dir("nl/sub");
  world().File("nl/sub/c.233", "");
  world().File("top.txt", "");
  std::vector<std::string> names;
  ASSERT_EQ(files().ListFolder("nl", names), 0);
  // This comparison must come before the sort, which destroys the order being checked.
  EXPECT_EQ(names, world().Listing("nl")) << "in directory order";
  std::sort(names.begin(), names.end());
  // Neither "." nor ".." is listed, and c.233 stays out because it lies one level deeper.
  EXPECT_EQ(names, (std::vector<std::string>{"a.233", "b.233", "sub"}));
  // The vector still holds the three names from "nl", so the call must replace its contents:
  // appending would give five names here.
  ASSERT_EQ(files().ListFolder("", names), 0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"nl", "top.txt"}));
  EXPECT_EQ(files().ListFolder("missing", names), ENOENT);
  EXPECT_EQ(files().ListFolder("top.txt", names), ENOTDIR);
}

TEST_P(FileSystemTest, FilesAreMadeExclusivelyAndRenamedAndRemovedInTheirFolder) {
  world().Dir("site");
  world().File("site/page.html", "old");
  const std::unique_ptr<Folder> site = Open("site");
  std::unique_ptr<File> made;
  ASSERT_EQ(files().CreateExclusiveAt(*site, ".page.html.1", 0600, made), 0);
  std::unique_ptr<File> twice;
  // Exclusive creation refuses a name just made as well as one that was there before, and the old
  // page keeps its bytes until the rename.
  EXPECT_EQ(files().CreateExclusiveAt(*site, ".page.html.1", 0600, twice), EEXIST);
  EXPECT_EQ(files().CreateExclusiveAt(*site, "page.html", 0600, twice), EEXIST);
  std::size_t written = 0;
  ASSERT_EQ(made->Write("new", written), 0);
  EXPECT_EQ(written, 3u);
  ASSERT_EQ(made->Sync(), 0);
  FileStat stat;
  ASSERT_EQ(made->Stat(stat), 0);
  // 0600 has owner bits only, so a usual umask such as 022 takes nothing from it.
  EXPECT_EQ(stat.mode & 0777, 0600u) << "the mode asked for";
  EXPECT_EQ(stat.size, 3);
  ASSERT_EQ(made->ChangeMode(0640), 0);
  FileStat by_name;
  ASSERT_EQ(files().StatAt(*site, ".page.html.1", by_name), 0);
  // The same identity and the new mode, read through the folder, show that the open file and the
  // name are one file.
  EXPECT_EQ(by_name.id, stat.id);
  EXPECT_EQ(by_name.mode & 0777, 0640u);

  // The target exists already, so the rename must replace "old" in one step.
  ASSERT_EQ(files().RenameAt(*site, ".page.html.1", "page.html"), 0);
  EXPECT_EQ(world().Bytes("site/page.html"), "new");
  // The first rename took the source name away, so a repeat finds nothing to move.
  EXPECT_EQ(files().RenameAt(*site, ".page.html.1", "page.html"), ENOENT);
  EXPECT_EQ(files().UnlinkAt(*site, "missing.html"), ENOENT);
  EXPECT_EQ(files().StatAt(*site, ".page.html.1", by_name), ENOENT);
  EXPECT_EQ(files().WriteAccessAt(*site, "page.html"), 0);
  EXPECT_EQ(files().SyncFolder(*site), 0);
  // The file stayed open across its rename and has to go before the count. The folder is still
  // open then, so the count of 0 covers files alone.
  made.reset();
  EXPECT_EQ(world().OpenFiles(), 0) << "a file closes when it goes";
  ASSERT_EQ(files().UnlinkAt(*site, "page.html"), 0);
  // An empty listing also shows that the hidden name did not survive beside the page.
  EXPECT_EQ(world().Listing("site"), std::vector<std::string>{});
}

TEST_P(FileSystemTest, AFileOpenedForReadingReadsInOrderAndIsNotWritten) {
  world().File("list.233", "0123ab\r\n");
  std::unique_ptr<File> file;
  ASSERT_EQ(files().OpenForReading("list.233", file), 0);
  char bytes[4];
  std::size_t got = 0;
  ASSERT_EQ(file->Read(bytes, 4, got), 0);
  EXPECT_EQ(std::string(bytes, got), "0123");
  // Each read goes on where the last one stopped: the 8 bytes come as 4 and 4.
  ASSERT_EQ(file->Read(bytes, 4, got), 0);
  EXPECT_EQ(std::string(bytes, got), "ab\r\n");
  // The end is a success with a count of 0, not an error.
  ASSERT_EQ(file->Read(bytes, 4, got), 0);
  EXPECT_EQ(got, 0u) << "the end";
  std::size_t written = 0;
  // Only some refusal is asked for here, not a particular errno.
  EXPECT_NE(file->Write("x", written), 0);
  EXPECT_EQ(world().Bytes("list.233"), "0123ab\r\n");
  EXPECT_EQ(files().OpenForReading("missing.233", file), ENOENT);
  EXPECT_EQ(files().OpenForReading("LIST.233", file), ENOENT) << "names are taken exactly";
}

// Without this the TEST_P bodies above would never run; it makes one instance of each for every
// world in the list.
INSTANTIATE_TEST_SUITE_P(BothFileSystems, FileSystemTest,
                         ::testing::ValuesIn(testing::kBothFileSystemWorlds), testing::kWorldName);

}  // namespace
}  // namespace tabulon
