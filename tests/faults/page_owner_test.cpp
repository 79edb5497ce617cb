// The page on a real disk as a root job leaves it: the old page's owner, group, mode
// and access ACL kept, in a setgid folder too; the page's folder moved away during the
// run takes the page (or its removal) with it; an input that is no regular file is
// refused at its open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "archives/archive_reading.h"
#include "common/failure.h"
#include "faults/fault_world.h"
#include "files/nodelist_reader.h"
#include "platform/posix_file_system.h"
#include "support/acting_file_system.h"
#include "support/failure_of.h"
#include "support/files_run.h"
#include "support/temp_dir.h"

namespace tabulon::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAclAttribute = "system.posix_acl_access";
constexpr uid_t kWebUser = 33;
constexpr gid_t kWebGroup = 33;
constexpr gid_t kFolderGroup = 44;

// An access ACL in the kernel's form: the owner rw, user 33 r, the group r, mask r,
// others nothing.
std::string WebAcl() {
  std::string acl;
  const auto put = [&acl](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) acl.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  put(2, 4);  // the version
  const std::uint32_t entries[][3] = {{0x01, 6, 0xffffffff},
                                      {0x02, 4, kWebUser},
                                      {0x04, 4, 0xffffffff},
                                      {0x10, 4, 0xffffffff},
                                      {0x20, 0, 0xffffffff}};
  for (const auto& entry : entries) {
    put(entry[0], 2);
    put(entry[1], 2);
    put(entry[2], 4);
  }
  return acl;
}

std::string AclOf(const fs::path& file) {
  char buffer[256];
  const ssize_t size = getxattr(file.c_str(), kAclAttribute, buffer, sizeof buffer);
  return size < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(size));
}

TEST(PageOwner, AsRootThePageKeepsItsOwnerGroupModeAndAcl) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a page to another account";
  for (const bool setgid_folder : {false, true}) {
    SCOPED_TRACE(setgid_folder ? "a setgid folder" : "a plain folder");
    TempDir dir;
    fs::create_directory(dir / "www");
    WriteRunFiles(dir.path(), "www/nodes.html", GeneratedNodelist(3));
    const fs::path page = dir / "www" / "nodes.html";
    WriteFile(page, "old page\r\n");
    ASSERT_EQ(chown(page.c_str(), kWebUser, kWebGroup), 0);
    ASSERT_EQ(chmod(page.c_str(), 0640), 0);
    if (setgid_folder) {
      ASSERT_EQ(chown((dir / "www").c_str(), 0, kFolderGroup), 0);
      ASSERT_EQ(chmod((dir / "www").c_str(), 02775), 0);
    }
    const std::string acl = WebAcl();
    const bool with_acl = setxattr(page.c_str(), kAclAttribute, acl.data(), acl.size(), 0) == 0;
    PosixFileSystem files;
    InProcessRun run(files);
    RunIn(dir.path(), run);
    ASSERT_EQ(run.status, 0);
    struct stat info;
    ASSERT_EQ(stat(page.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kWebUser);
    EXPECT_EQ(info.st_gid, kWebGroup);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (with_acl) {
      EXPECT_EQ(AclOf(page), acl) << "the ACL, its mask included";
    } else {
      std::cout << "[ NOTE ] no ACL on this file system: only owner, group and mode checked\n";
    }
    EXPECT_NE(ReadFile(page), "old page\r\n");
  }
}

// The names in `folder`, one a line.
std::string Names(const fs::path& folder) {
  std::string names;
  for (const auto& entry : fs::directory_iterator(folder))
    names += entry.path().filename().string() + "\n";
  return names;
}

TEST(PageFolder, MovedDuringTheRunItTakesThePageOrItsRemovalWithIt) {
  // Long enough for the page's buffer to be written while the list is still read.
  const std::string nodelist = GeneratedNodelist(5000);
  const std::string complete = UndisturbedPage(nodelist);
  for (const bool with_break : {false, true}) {
    SCOPED_TRACE(with_break ? "then a break" : "then the run goes on");
    TempDir dir;
    fs::create_directory(dir / "out");
    WriteRunFiles(dir.path(), "out/nodes.html", nodelist);
    PosixFileSystem posix;
    ActingFileSystem files(posix);
    InProcessRun run(files);
    files.AfterWrite(1, [&] {
      fs::rename(dir / "out", dir / "moved");
      fs::create_directory(dir / "out");  // another folder of the same name in its place
      if (with_break) run.breaks.Record(SIGTERM);
    });
    RunIn(dir.path(), run);
    EXPECT_EQ(Names(dir / "out"), "") << "the folder in its place is left alone";
    if (with_break) {
      EXPECT_EQ(run.status, 128 + SIGTERM);
      EXPECT_EQ(Names(dir / "moved"), "") << "the new page is removed where it was made";
    } else {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(Names(dir / "moved"), "nodes.html\n");
      EXPECT_EQ(ReadFile(dir / "moved" / "nodes.html"), complete);
    }
  }
}

TEST(InputKinds, AnInputThatIsNoRegularFileIs75AtItsOpen) {
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
  } kinds[] = {
      {"a FIFO", [](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
      {"a device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
      {"a folder", [](const fs::path& at) { fs::create_directory(at); }},
  };
  for (const auto& kind : kinds) {
    for (const char* input : {"tabulon.cfg", "header.txt", "footer.txt", "nodelist.233"}) {
      SCOPED_TRACE(std::string(kind.what) + " as " + input);
      TempDir dir;
      WriteRunFiles(dir.path(), "nodes.html", GeneratedNodelist(3));
      fs::remove(dir / input);
      kind.make(dir / input);
      PosixFileSystem files;
      if (std::string_view(input) == "nodelist.233") {
        // The search passes over what is no regular file; one that turns into none
        // between the search and the open is refused there.
        FilesRun run(files);
        run.state.NodelistBase = (dir / "nodelist").string();
        run.state.NodelistPath = (dir / "nodelist.233").string();
        run.nodelist.chosen_on_disk = "nodelist.233";
        EXPECT_EQ(FailureOf([&] { run.Open(ArchiveReading()); }), 75);
        continue;
      }
      InProcessRun run(files);
      RunIn(dir.path(), run);
      EXPECT_EQ(run.status, 75);
      EXPECT_FALSE(fs::exists(dir / "nodes.html"));
    }
  }
}

}  // namespace
}  // namespace tabulon::testing
