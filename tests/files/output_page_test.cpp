// What the page keeps and what it refuses, staged on the in-memory disk: the new page
// unreadable to others while it is written, the old page's mode, owner, group and ACL
// taken over or the run refused, an ACL that cannot be read, another account's page in
// a sticky folder refused, the hidden pages dead runs left, the longest page names, a
// read-only file system and a folder that cannot be read.
#include "files/output_page.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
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

// The expected owners rest on these two being different and neither being 0, which stands for
// root. Each serves as a group number too.
constexpr std::uint32_t kRunUser = 1000;
constexpr std::uint32_t kWebUser = 33;

// The name of the one hidden new page in the current folder; empty when there is none.
std::string NewPageName(const MemoryFileSystem& files) {
  // Names with a slash lie in subfolders and are passed over. Were there several hidden names, the
  // last one listed would be returned.
  std::string found;
  for (const std::string& name : files.Names())
    if (name.starts_with(".") && name.find('/') == std::string::npos) found = name;
  return found;
}

// Runs the page's steps for `page` over `files`: check, header, footer; the number of
// the failure they end in (0 for none) and its detail.
struct Written {
  int status = 0;
  std::string detail;
};

Written WritePageTelling(FileSystem& files, std::string_view page) {
  FilesRun run(files);
  run.state.OutputPath = Text(page);
  try {
    run.Check();
    run.Header();
    run.Footer();
  } catch (const Failure& failure) {
    return {failure.number(), failure.detail()};
  }
  return {};
}

int WritePage(FileSystem& files, std::string_view page) {
  return WritePageTelling(files, page).status;
}

class OutputPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The page holds these two files joined, which is the content the tests expect after a full
    // run.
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

// The old page's owner and group go to the new page, or the run stops at the check with
// 75, before anything is made, and says whose the page is and what would let it keep them.
TEST_F(OutputPageTest, TheOldPageKeepsItsOwnerAndGroupOrTheRunIsRefused) {
  constexpr std::uint32_t kOtherGroup = 44;
  const struct {
    const char* what;
    std::uint32_t run_as;
    std::vector<std::uint32_t> groups;  // beside the run's own
    std::uint32_t setgid_to;            // the folder's group when it is setgid; 0: not setgid
    std::uint32_t uid, gid;             // the old page's
    const char* refusal;                // in the detail of a refusal; nullptr: the page is kept
  } cases[] = {
      {"root keeps another account's page", 0, {}, 0, kWebUser, kWebUser, nullptr},
      {"the owner's page in its own group", kRunUser, {}, 0, kRunUser, kRunUser, nullptr},
      {"the owner in its page's group", kRunUser, {kWebUser}, 0, kRunUser, kWebUser, nullptr},
      {"the owner in a folder setgid to the page's group",
       kRunUser,
       {},
       kWebUser,
       kRunUser,
       kWebUser,
       nullptr},
      {"another account's page",
       kRunUser,
       {kWebUser},
       kWebUser,
       kWebUser,
       kWebUser,
       "the page is www:www, the run's user fido: run as www or root"},
      {"the owner out of its page's group",
       kRunUser,
       {},
       0,
       kRunUser,
       kWebUser,
       "the page is fido:www, the run's user fido is not in group www: run as root, or make "
       "the folder setgid to www (chgrp www web/; chmod g+s web/)"},
      {"the owner in a folder setgid to another group",
       kRunUser,
       {},
       kOtherGroup,
       kRunUser,
       kWebUser,
       "is not in group www"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem disk;
    disk.AddFile("header.txt", "<html>\r\n");
    disk.AddFile("footer.txt", "</html>\r\n");
    disk.AddDirectory("web");
    disk.SetOwner("web", 0, c.setgid_to);
    disk.SetMode("web", c.setgid_to != 0 ? 02777 : 0777);
    disk.AddFile("web/page.html", "old");
    disk.SetOwner("web/page.html", c.uid, c.gid);
    disk.SetMode("web/page.html", 0640);
    disk.SetAcl("web/page.html", "an access ACL");
    disk.SetUser(c.run_as);
    disk.SetGroups(c.groups);
    disk.NameUser(kRunUser, "fido");
    disk.NameUser(kWebUser, "www");
    disk.NameGroup(kWebUser, "www");
    const std::vector<std::string> before = disk.Names();
    const Written written = WritePageTelling(disk, "web/page.html");
    const std::optional<FileStat> page = disk.StatOf("web/page.html");
    ASSERT_TRUE(page);
    if (c.refusal != nullptr) {
      EXPECT_EQ(written.status, 75);
      EXPECT_NE(written.detail.find(c.refusal), std::string::npos) << written.detail;
      EXPECT_EQ(disk.Names(), before) << "nothing made";
      EXPECT_EQ(disk.Contents("web/page.html"), "old");
    } else {
      ASSERT_EQ(written.status, 0) << written.detail;
      EXPECT_EQ(disk.Contents("web/page.html"), "<html>\r\n</html>\r\n");
    }
    EXPECT_EQ(page->uid, c.uid);
    EXPECT_EQ(page->gid, c.gid);
    EXPECT_EQ(page->mode, 0640u);
    EXPECT_EQ(disk.AclOf("web/page.html"), "an access ACL");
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
  files.SetUser(0);
  EXPECT_EQ(WritePage(files, "shared/nodes.html"), 0) << "without the sticky bit";
}

TEST_F(OutputPageTest, EveryPageNameUpToTheLimitWorks) {
  // A hidden name made by putting a dot before a page name of 255 would be 256 long, over the
  // limit, so it cannot simply extend the page's name. The lengths just below the limit try the
  // names where such additions stop fitting.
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
  int FileGetAccessAcl(File& file, std::string& acl) override {
    return access_acl != 0 ? access_acl : ForwardingFileSystem::FileGetAccessAcl(file, acl);
  }
  int GetDefaultAclAt(Folder& folder, std::string& acl) override {
    return default_acl != 0 ? default_acl : ForwardingFileSystem::GetDefaultAclAt(folder, acl);
  }
  int write_access = 0;
  int create = 0;
  int list = 0;
  int access_acl = 0;
  int default_acl = 0;
};

// The old page's ACL, or the folder's default ACL for a new page, that is not there is
// no fault; one that cannot be read fails the run with its error before anything is made.
TEST_F(OutputPageTest, AnAclThatCannotBeReadFailsTheRun) {
  const struct {
    bool old_page;
    int error;
    int status;
  } cases[] = {
      {true, EIO, 57},    {true, EACCES, 75}, {true, ENODATA, 0},
      {true, ENOTSUP, 0}, {false, EIO, 57},   {false, EOPNOTSUPP, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.old_page ? "the old page's ACL: " : "the folder's default ACL: ") +
                 std::strerror(c.error));
    MemoryFileSystem disk;
    disk.AddFile("header.txt", "<html>\r\n");
    disk.AddFile("footer.txt", "</html>\r\n");
    if (c.old_page) disk.AddFile("page.html", "old");
    disk.SetAcl("page.html", "an access ACL");
    RefusingFileSystem failing(disk);
    (c.old_page ? failing.access_acl : failing.default_acl) = c.error;
    const std::vector<std::string> before = disk.Names();
    EXPECT_EQ(WritePage(failing, "page.html"), c.status);
    if (c.status != 0) {
      EXPECT_EQ(disk.Names(), before);
      EXPECT_EQ(disk.Contents("page.html"),
                c.old_page ? std::optional<std::string>("old") : std::nullopt);
    } else {
      EXPECT_EQ(disk.Contents("page.html"), "<html>\r\n</html>\r\n");
    }
  }
}

// A run removes the hidden pages of its page that no run holds, and only those.
TEST_F(OutputPageTest, TheHiddenPagesDeadRunsLeftGoAndALiveRunsStays) {
  files.AddDirectory("web");
  const struct {
    const char* name;
    bool stays;
  } entries[] = {
      {"web/.page.html.4kq0zz", false},  // a dead run's
      {"web/.page.html.held00", true},   // a live run's: locked below
      {"web/.page.html.abc12", true},    // too short for a suffix
      {"web/.page.html.ABC123", true},   // no suffix this program makes
      {"web/.Page.html.abc123", true},   // another page's, or another case of it
      {"web/.other.html.abc123", true}, {"web/page.html", true},
  };
  for (const auto& entry : entries) files.AddFile(entry.name, "left");
  files.AddDirectory("web/.page.html.dir000");
  std::unique_ptr<File> live;
  ASSERT_EQ(files.OpenForReading("web/.page.html.held00", live), 0);
  ASSERT_EQ(live->TryLock(), 0);
  ASSERT_EQ(WritePage(files, "web/page.html"), 0);
  for (const auto& entry : entries)
    EXPECT_EQ(files.Contents(entry.name).has_value(), entry.stays) << entry.name;
  EXPECT_TRUE(files.StatOf("web/.page.html.dir000")) << "a folder is no hidden page";
  EXPECT_EQ(files.Contents("web/page.html"), "<html>\r\n</html>\r\n");
}

// Between the creation of its hidden page and its lock, another run removing leftovers
// may take the file: this run then makes another and writes the whole page there.
TEST_F(OutputPageTest, AHiddenPageTakenBeforeItsLockIsMadeAgain) {
  class TakenOnce : public ForwardingFileSystem {
   public:
    TakenOnce(MemoryFileSystem& disk, bool removed)
        : ForwardingFileSystem(disk), removed_(removed) {}
    int CreateExclusiveAt(Folder& folder, std::string_view name, unsigned mode,
                          std::unique_ptr<File>& file) override {
      const int error = ForwardingFileSystem::CreateExclusiveAt(folder, name, mode, file);
      if (error != 0 || !taken.empty()) return error;
      taken = std::string(name);
      // The other run holds the file's lock, and perhaps has removed it already.
      if (inner().OpenForReadingAt(folder, name, other_) != 0 || other_->TryLock() != 0)
        ADD_FAILURE() << "cannot stand in for the other run";
      if (removed_) inner().UnlinkAt(folder, name);
      return 0;
    }
    std::string taken;

   private:
    bool removed_;
    std::unique_ptr<File> other_;
  };
  for (const bool removed : {false, true}) {
    SCOPED_TRACE(removed ? "and removed it" : "holding its lock");
    MemoryFileSystem disk;
    disk.AddFile("header.txt", "<html>\r\n");
    disk.AddFile("footer.txt", "</html>\r\n");
    TakenOnce taking(disk, removed);
    ASSERT_EQ(WritePage(taking, "page.html"), 0);
    ASSERT_FALSE(taking.taken.empty());
    EXPECT_EQ(disk.Contents("page.html"), "<html>\r\n</html>\r\n");
    // The file the other run took is as it was made: empty, for that run to remove.
    EXPECT_EQ(disk.Contents(taking.taken), removed ? std::nullopt : std::optional<std::string>(""));
  }
}

TEST_F(OutputPageTest, AReadOnlyFileSystemIs70WithOrWithoutAnOldPage) {
  for (const bool old_page : {false, true}) {
    MemoryFileSystem disk;
    disk.AddFile("header.txt", "<html>\r\n");
    disk.AddFile("footer.txt", "</html>\r\n");
    if (old_page) disk.AddFile("page.html", "old");
    RefusingFileSystem read_only(disk);
    // Both calls refuse, so the expected 70 does not hang on which of them meets the read-only
    // disk first, with or without an old page.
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

// The page's bytes must reach the disk before the rename, or a crash could leave the final name on
// an incomplete file; syncing the folder afterwards makes the rename itself last. Comparing the
// whole string also shows that each call comes exactly once.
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
