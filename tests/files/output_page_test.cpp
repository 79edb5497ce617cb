// What the page keeps and what it refuses, staged on the in-memory disk: the new page
// unreadable to others while it is written, the old page's mode, owner, group and ACL
// taken over where the run may, another account's page in a sticky folder refused, the
// longest page names, a read-only file system and a folder that cannot be read.
#include "files/output_page.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "support/failure_of.h"
#include "support/files_run.h"
#include "support/forwarding_file_system.h"
#include "support/memory_file_system.h"

namespace tabulon {
namespace {

using testing::FailureOf;
using testing::FilesRun;

constexpr std::uint32_t kRunUser = 1000;
constexpr std::uint32_t kWebUser = 33;

// The name of the one hidden new page in the current folder; empty when there is none.
std::string NewPageName(const MemoryFileSystem& files) {
  std::string found;
  for (const std::string& name : files.Names())
    if (name.starts_with(".") && name.find('/') == std::string::npos) found = name;
  return found;
}

// Runs the page's steps for `page` over `files`: check, header, footer.
int WritePage(FileSystem& files, std::string_view page) {
  FilesRun run(files);
  run.state.OutputPath = Text(page);
  return testing::FailureOf([&] {
    run.Check();
    run.Header();
    run.Footer();
  });
}

class OutputPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.AddFile("header.txt", "<html>\r\n");
    files.AddFile("footer.txt", "</html>\r\n");
    files.SetUser(kRunUser);
  }
  MemoryFileSystem files;
};

TEST_F(OutputPageTest, TheNewPageIsTheRunsAloneWhileItIsWritten) {
  for (const unsigned umask : {0u, 022u, 077u}) {
    files.SetUmask(umask);
    FilesRun run(files);
    const std::string page = "page" + std::to_string(umask) + ".html";
    run.state.OutputPath = page;
    run.Check();
    run.Header();
    const std::string made = NewPageName(files);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(files.Permissions(made), 0600u) << "umask " << umask;
    run.Footer();
    EXPECT_EQ(files.Permissions(page), 0666u & ~umask) << "a new page: 0666 less the umask";
  }
}

TEST_F(OutputPageTest, TheOldPageKeepsItsModeOwnerGroupAndAclWhereTheRunMay) {
  const struct {
    const char* what;
    std::uint32_t run_as;
    std::uint32_t uid, gid;
    std::uint32_t want_uid, want_gid;
  } cases[] = {
      {"root keeps another account's owner and group", 0, kWebUser, kWebUser, kWebUser, kWebUser},
      {"the owner keeps its page's group", kRunUser, kRunUser, kWebUser, kRunUser, kWebUser},
      {"another account's page becomes the run's", kRunUser, kWebUser, kWebUser, kRunUser,
       kRunUser},
  };
  for (const auto& c : cases) {
    MemoryFileSystem disk;
    disk.AddFile("header.txt", "<html>\r\n");
    disk.AddFile("footer.txt", "</html>\r\n");
    disk.AddFile("page.html", "old");
    disk.SetOwner("page.html", c.uid, c.gid);
    disk.SetMode("page.html", 0640);
    disk.SetAcl("page.html", "an access ACL");
    disk.SetUser(c.run_as);
    disk.SetGroups({c.gid == kWebUser && c.uid == c.run_as ? kWebUser : kRunUser});
    ASSERT_EQ(WritePage(disk, "page.html"), 0) << c.what;
    const std::optional<FileStat> page = disk.StatOf("page.html");
    ASSERT_TRUE(page) << c.what;
    EXPECT_EQ(disk.Contents("page.html"), "<html>\r\n</html>\r\n") << c.what;
    EXPECT_EQ(page->mode, 0640u) << c.what;
    EXPECT_EQ(page->uid, c.want_uid) << c.what;
    EXPECT_EQ(page->gid, c.want_gid) << c.what;
    // The new page is the run's own file until the end, so its ACL can always be set.
    EXPECT_EQ(disk.AclOf("page.html"), "an access ACL") << c.what;
  }
}

TEST_F(OutputPageTest, InAStickyFolderAnotherAccountsPageIsRefused) {
  files.AddDirectory("shared");
  files.SetMode("shared", 01777);
  files.AddFile("shared/NODES.HTML", "theirs");
  files.SetOwner("shared/NODES.HTML", kWebUser, kWebUser);
  files.AddFile("shared/mine.html", "mine");
  for (const std::uint32_t user : {kRunUser, 0u}) {
    files.SetUser(user);
    const std::vector<std::string> before = files.Names();
    EXPECT_EQ(WritePage(files, "shared/nodes.html"), 75) << "as " << user;
    EXPECT_EQ(WritePage(files, "shared/NODES.HTML"), 75) << "as " << user;
    EXPECT_EQ(files.Names(), before) << "nothing touched";
    EXPECT_EQ(files.Contents("shared/NODES.HTML"), "theirs");
  }
  files.SetUser(kRunUser);
  files.SetOwner("shared/mine.html", kRunUser, kRunUser);
  EXPECT_EQ(WritePage(files, "shared/mine.html"), 0) << "the run's own page is its to replace";
  files.SetMode("shared", 0777);
  EXPECT_EQ(WritePage(files, "shared/nodes.html"), 0) << "without the sticky bit";
}

TEST_F(OutputPageTest, EveryPageNameUpToTheLimitWorks) {
  for (const std::size_t length : {1u, 200u, 247u, 248u, 254u, 255u}) {
    const std::string name(length, 'p');
    EXPECT_EQ(WritePage(files, name), 0) << length;
    EXPECT_EQ(files.Contents(name), "<html>\r\n</html>\r\n") << length;
  }
  EXPECT_EQ(WritePage(files, std::string(256, 'p')), 64);
}

// Gives one chosen call the errno `error`.
class RefusingFileSystem : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  int WriteAccessAt(Folder& folder, std::string_view name) override {
    return write_access != 0 ? write_access : ForwardingFileSystem::WriteAccessAt(folder, name);
  }
  int CreateExclusiveAt(Folder& folder, std::string_view name, unsigned mode,
                        std::unique_ptr<File>& file) override {
    return create != 0 ? create : ForwardingFileSystem::CreateExclusiveAt(folder, name, mode, file);
  }
  int ListFolder(std::string_view path, std::vector<std::string>& names) override {
    return list != 0 ? list : ForwardingFileSystem::ListFolder(path, names);
  }
  int write_access = 0;
  int create = 0;
  int list = 0;
};

TEST_F(OutputPageTest, AReadOnlyFileSystemIs70WithOrWithoutAnOldPage) {
  for (const bool old_page : {false, true}) {
    MemoryFileSystem disk;
    disk.AddFile("header.txt", "<html>\r\n");
    disk.AddFile("footer.txt", "</html>\r\n");
    if (old_page) disk.AddFile("page.html", "old");
    RefusingFileSystem read_only(disk);
    read_only.write_access = EROFS;
    read_only.create = EROFS;
    EXPECT_EQ(WritePage(read_only, "page.html"), 70) << old_page;
  }
}

TEST_F(OutputPageTest, AFolderThatCannotBeReadIs57) {
  files.AddFile("nodelist.233", "");
  RefusingFileSystem failing(files);
  failing.list = EIO;
  FilesRun run(failing);
  run.state.NodelistBase = "nodelist";
  try {
    run.Locate();
    ADD_FAILURE() << "the search went on";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), 57);
    EXPECT_EQ(failure.path(), "nodelist.*");
  }
}

TEST_F(OutputPageTest, TheFolderGoesToTheDiskAfterTheRename) {
  class Recording : public ForwardingFileSystem {
   public:
    using ForwardingFileSystem::ForwardingFileSystem;
    int FileSync(File& file) override {
      calls += "sync page, ";
      return ForwardingFileSystem::FileSync(file);
    }
    int RenameAt(Folder& folder, std::string_view from, std::string_view to) override {
      calls += "rename, ";
      return ForwardingFileSystem::RenameAt(folder, from, to);
    }
    int SyncFolder(Folder& folder) override {
      calls += "sync folder, ";
      return ForwardingFileSystem::SyncFolder(folder);
    }
    std::string calls;
  };
  Recording recording(files);
  ASSERT_EQ(WritePage(recording, "page.html"), 0);
  EXPECT_EQ(recording.calls, "sync page, rename, sync folder, ");
}

TEST_F(OutputPageTest, ACaseVariantThatCannotGoIsAWarningNotAFailure) {
  class NoUnlink : public ForwardingFileSystem {
   public:
    using ForwardingFileSystem::ForwardingFileSystem;
    int UnlinkAt(Folder&, std::string_view) override { return EACCES; }
  };
  files.AddFile("NODES.HTML", "old");
  NoUnlink keeping(files);
  FilesRun run(keeping);
  run.state.OutputPath = "nodes.html";
  run.Check();
  run.Header();
  EXPECT_EQ(FailureOf([&] { run.Footer(); }), 0);
  EXPECT_EQ(files.Contents("nodes.html"), "<html>\r\n</html>\r\n");
  EXPECT_EQ(files.Contents("NODES.HTML"), "old");
  ASSERT_EQ(run.warnings.size(), 1u);
  EXPECT_EQ(run.warnings[0].kind, PageWarning::Kind::kOldPageKept);
  EXPECT_EQ(run.warnings[0].path, "NODES.HTML");
  EXPECT_EQ(Number(run.warnings[0].error), 75);
}

}  // namespace
}  // namespace tabulon
