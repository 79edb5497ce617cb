// The page's owner, group, mode and ACL as the built program leaves them: a root job
// keeps another account's, a job run as a second account keeps them or is refused, a
// new page gets what touch gives a file in its folder, the hidden page is private while
// the run goes, and another account's page in a sticky folder is left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "nightly_job/job_folder.h"
#include "support/acl_bytes.h"
#include "support/batch_process.h"
#include "support/file_tree.h"
#include "support/temp_dir.h"
#include "support/throwaway_account.h"
#include "support/wait_until.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using testing::StatOf;
using testing::TempDir;

// Ids of no account on the machine: root may give them to files all the same.
constexpr uid_t kWebUser = 4242;
constexpr gid_t kWebGroup = 4243;
constexpr gid_t kFolderGroup = 4245;
constexpr gid_t kReaderGroup = 4246;

const std::string kOldPage = "<p>last night's page</p>\r\n";

struct Owned {
  uid_t uid;
  gid_t gid;
  unsigned mode;
  friend bool operator==(const Owned&, const Owned&) = default;
};

std::ostream& operator<<(std::ostream& out, const Owned& o) {
  return out << o.uid << ":" << o.gid << " " << std::oct << o.mode << std::dec;
}

Owned OwnedOf(const fs::path& path) {
  const struct stat info = StatOf(path);
  return {info.st_uid, info.st_gid, static_cast<unsigned>(info.st_mode) & 07777};
}

// A run of the job in `dir` whose page is web/page.html, under umask 022.
int RunJob(const TempDir& dir) {
  testing::BatchOptions options = testing::JobIn(dir.path());
  options.umask = 022;
  return testing::RunBatch(options).status;
}

// The web folder, and the old page in it when `old` is set.
void MakeWebFolder(const TempDir& dir, unsigned folder_mode, gid_t folder_group,
                   const std::optional<Owned>& old) {
  testing::WriteJob(dir.path(), "web/page.html");
  fs::create_directory(dir / "web");
  ASSERT_EQ(chown((dir / "web").c_str(), 0, folder_group), 0);
  ASSERT_EQ(chmod((dir / "web").c_str(), folder_mode), 0);
  if (!old) return;
  testing::WriteFile(dir / "web/page.html", kOldPage);
  ASSERT_EQ(chown((dir / "web/page.html").c_str(), old->uid, old->gid), 0);
  ASSERT_EQ(chmod((dir / "web/page.html").c_str(), old->mode), 0);
}

TEST(PageOwner, TheOldPagesOwnerGroupAndModeStayAsRoot) {
  if (!testing::AsRoot()) GTEST_SKIP() << "needs root, to give files to other accounts";
  struct Case {
    const char* what;
    unsigned folder_mode;
    gid_t folder_group;
    std::optional<Owned> old;
    Owned expected;
  };
  const Case cases[] = {
      {"the web account's page",
       0755,
       0,
       Owned{kWebUser, kWebGroup, 0640},
       {kWebUser, kWebGroup, 0640}},
      {"in a setgid folder of another group",
       02775,
       kFolderGroup,
       Owned{kWebUser, kWebGroup, 0604},
       {kWebUser, kWebGroup, 0604}},
      {"a new page", 0755, 0, std::nullopt, {0, 0, 0644}},
      {"a new page in a setgid folder", 02775, kFolderGroup, std::nullopt, {0, kFolderGroup, 0644}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeWebFolder(dir, c.folder_mode, c.folder_group, c.old);
    ASSERT_EQ(RunJob(dir), 0);
    EXPECT_NE(testing::ReadFile(dir / "web/page.html"), kOldPage);
    EXPECT_EQ(OwnedOf(dir / "web/page.html"), c.expected);
  }
}

// The access ACL in the kernel's own form (what the "system.posix_acl_access"
// attribute holds): the web account may write, one more group may read, others nothing.
std::string ReaderAcl() {
  struct Entry {
    std::uint16_t tag, perm;
    std::uint32_t id;
  };
  constexpr std::uint32_t kNoId = 0xFFFFFFFF;
  const std::uint32_t version = 2;
  const Entry entries[] = {{0x01, 6, kNoId},        {0x02, 6, kWebUser}, {0x04, 4, kNoId},
                           {0x08, 4, kReaderGroup}, {0x10, 6, kNoId},    {0x20, 0, kNoId}};
  std::string acl(reinterpret_cast<const char*>(&version), sizeof version);
  acl.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return acl;
}

std::string AclOf(const fs::path& path) {
  char buffer[256];
  const ssize_t size = getxattr(path.c_str(), "system.posix_acl_access", buffer, sizeof buffer);
  return size < 0 ? std::string("(none: ") + std::strerror(errno) + ")" : std::string(buffer, size);
}

TEST(PageOwner, TheOldPagesAccessAclStaysAsRoot) {
  if (!testing::AsRoot()) GTEST_SKIP() << "needs root, to give files to other accounts";
  for (const bool setgid : {false, true}) {
    SCOPED_TRACE(setgid ? "in a setgid folder" : "in a plain folder");
    TempDir dir;
    MakeWebFolder(dir, setgid ? 02775 : 0755, setgid ? kFolderGroup : 0,
                  Owned{kWebUser, kWebGroup, 0640});
    const std::string acl = ReaderAcl();
    if (setxattr((dir / "web/page.html").c_str(), "system.posix_acl_access", acl.data(), acl.size(),
                 0) != 0)
      GTEST_SKIP() << "the file system of " << dir.path()
                   << " takes no ACL: " << std::strerror(errno);
    const Owned before = OwnedOf(dir / "web/page.html");  // the mask is the group bits now
    ASSERT_EQ(RunJob(dir), 0);
    EXPECT_NE(testing::ReadFile(dir / "web/page.html"), kOldPage);
    EXPECT_EQ(AclOf(dir / "web/page.html"), acl);
    EXPECT_EQ(OwnedOf(dir / "web/page.html"), before);
  }
}

// While the run is held in its log's first line, its hidden page is its user's alone,
// whatever the umask; it gets the page's mode only when the footer is in it.
TEST(PageOwner, TheHiddenPageIsPrivateWhileTheRunGoes) {
  for (const mode_t umask : {mode_t{0}, mode_t{022}}) {
    SCOPED_TRACE("umask " + std::to_string(umask));
    TempDir dir;
    testing::WriteJob(dir.path(), "page.html");
    testing::WriteFile(dir / "page.html", kOldPage);
    ASSERT_EQ(chmod((dir / "page.html").c_str(), 0666), 0);
    testing::StalledPipe out;
    testing::BatchOptions options = testing::JobIn(dir.path());
    options.stdout_fd = out.write_end();
    options.umask = umask;
    testing::BatchProcess run(options);
    testing::WaitUntil([&] { return !testing::HiddenEntries(dir.path()).empty(); });
    const std::vector<std::string> hidden = testing::HiddenEntries(dir.path());
    ASSERT_EQ(hidden.size(), 1u) << "the run never began its page";
    ASSERT_TRUE(run.WaitUntilSleeping());
    EXPECT_EQ(OwnedOf(dir / hidden[0]), (Owned{geteuid(), getegid(), 0600}));
    out.Drain();
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_EQ(OwnedOf(dir / "page.html"), (Owned{geteuid(), getegid(), 0666}));
  }
}

// In a shared folder with the sticky bit, a page of another account, under the name
// configured or another case of it, is refused before anything changes; the run's own
// page there is replaced as anywhere.
TEST(PageOwner, AnotherAccountsPageInAStickyFolderIsRefusedAsRoot) {
  if (!testing::AsRoot()) GTEST_SKIP() << "needs root, to give files to other accounts";
  struct Case {
    const char* line3;
    uid_t owner;  // of web/NODES.HTML
    int status;
  };
  const Case cases[] = {
      {"web/NODES.HTML", kWebUser, 75},
      {"web/nodes.html", kWebUser, 75},
      {"web/NODES.HTML", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line3) + ", NODES.HTML of uid " + std::to_string(c.owner));
    TempDir dir;
    testing::WriteJob(dir.path(), c.line3);
    fs::create_directory(dir / "web");
    ASSERT_EQ(chmod((dir / "web").c_str(), 01777), 0);
    testing::WriteFile(dir / "web/NODES.HTML", kOldPage);
    ASSERT_EQ(chown((dir / "web/NODES.HTML").c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod((dir / "web/NODES.HTML").c_str(), 0666), 0);
    const testing::FileTree before = testing::SnapshotTree(dir.path());
    EXPECT_EQ(RunJob(dir), c.status);
    if (c.status == 0) continue;
    EXPECT_EQ(testing::TreeChanges(before, testing::SnapshotTree(dir.path())), "");
    EXPECT_EQ(OwnedOf(dir / "web/NODES.HTML"), (Owned{c.owner, c.owner, 0666}));
  }
}

// The accounts of a sysop's set-up: the web server's, that reads the page, and the
// one the job runs as.
struct SiteAccounts {
  testing::ThrowawayAccount web{"web"};
  testing::ThrowawayAccount job{"job"};
  bool made() const { return web.made() && job.made(); }
  std::string why() const { return web.made() ? job.why() : web.why(); }
  // The job's account, in the web account's group too when `in_web_group` is set.
  testing::BatchOptions::Account Job(bool in_web_group) const {
    testing::BatchOptions::Account account{job.uid(), job.gid(), {job.gid()}};
    if (in_web_group) account.groups.push_back(web.gid());
    return account;
  }
};

// A job folder the accounts may enter, its page's folder web/ the job's own, setgid to
// the web group when `setgid` is set.
void MakeSharedJob(const TempDir& dir, const SiteAccounts& accounts, bool setgid) {
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  testing::WriteJob(dir.path(), "web/page.html");
  fs::create_directory(dir / "web");
  ASSERT_EQ(chown((dir / "web").c_str(), accounts.job.uid(), setgid ? accounts.web.gid() : 0), 0);
  ASSERT_EQ(chmod((dir / "web").c_str(), setgid ? 02755 : 0755), 0);
}

// A job run as its own account keeps the page's owner and group, or is refused with 75
// at the check, nothing touched, its line naming the page's owner and group, the run's
// user and what would let it keep them. The page is group-writable, so that the job in
// the web group may write the web account's page.
TEST(PageOwner, TheOldPagesOwnerAndGroupStayOrTheRunIsRefused) {
  const SiteAccounts accounts;
  if (!accounts.made()) GTEST_SKIP() << "needs two throwaway accounts: " << accounts.why();
  enum Who { kWeb, kJob };
  enum Fix { kNone, kRunAsOwner, kSetgidFolder };
  struct Case {
    const char* what;
    bool as_job;        // else as root
    bool in_web_group;  // the job's account
    bool setgid;        // web/ setgid to the web group
    Who owner, group;   // of the old page
    Fix refused;
  };
  const Case cases[] = {
      {"root, the web account's page", false, false, false, kWeb, kWeb, kNone},
      {"root, in a setgid folder", false, false, true, kWeb, kWeb, kNone},
      {"the job, the web account's page", true, true, true, kWeb, kWeb, kRunAsOwner},
      {"the job's page of the web group, out of it", true, false, false, kJob, kWeb, kSetgidFolder},
      {"the job's page of the web group, in it", true, true, false, kJob, kWeb, kNone},
      {"the job's page of the web group, in a setgid folder", true, false, true, kJob, kWeb, kNone},
      {"the job's page of its own group", true, false, false, kJob, kJob, kNone},
  };
  const auto uid = [&](Who who) { return who == kWeb ? accounts.web.uid() : accounts.job.uid(); };
  const auto gid = [&](Who who) { return who == kWeb ? accounts.web.gid() : accounts.job.gid(); };
  const auto name = [&](Who who) {
    return who == kWeb ? accounts.web.name() : accounts.job.name();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    MakeSharedJob(dir, accounts, c.setgid);
    testing::WriteFile(dir / "web/page.html", kOldPage);
    ASSERT_EQ(chown((dir / "web/page.html").c_str(), uid(c.owner), gid(c.group)), 0);
    ASSERT_EQ(chmod((dir / "web/page.html").c_str(), 0660), 0);
    const testing::FileTree before = testing::SnapshotTree(dir.path());
    testing::BatchOptions options = testing::JobIn(dir.path());
    options.umask = 022;
    if (c.as_job) options.account = accounts.Job(c.in_web_group);
    const testing::BatchResult result = testing::RunBatch(options);
    EXPECT_EQ(OwnedOf(dir / "web/page.html"), (Owned{uid(c.owner), gid(c.group), 0660}));
    if (c.refused == kNone) {
      EXPECT_EQ(result.status, 0) << result.err;
      EXPECT_NE(testing::ReadFile(dir / "web/page.html"), kOldPage);
      continue;
    }
    EXPECT_EQ(result.status, 75);
    EXPECT_EQ(testing::TreeChanges(before, testing::SnapshotTree(dir.path())), "");
    const std::string page_is = "the page is " + name(c.owner) + ":" + name(c.group) +
                                ", the run's user " + accounts.job.name();
    const std::string fix = c.refused == kRunAsOwner
                                ? ": run as " + name(c.owner) + " or root"
                                : " is not in group " + name(c.group) +
                                      ": run as root, or make the folder setgid to " +
                                      name(c.group);
    EXPECT_NE(result.err.find("web/page.html: Path/File access error (error 75): " + page_is + fix),
              std::string::npos)
        << result.err;
  }
}

// The README's set-up: the page's folder belongs to the job's account and is setgid to
// the web account's group. The first run's new page and every later one are the job's
// and the web group's, and the web account reads them.
TEST(PageOwner, TheSetUpOfTheReadmePublishesAPageTheWebAccountReads) {
  const SiteAccounts accounts;
  if (!accounts.made()) GTEST_SKIP() << "needs two throwaway accounts: " << accounts.why();
  TempDir dir;
  MakeSharedJob(dir, accounts, true);
  ASSERT_EQ(chmod((dir / "web").c_str(), 02750), 0);
  for (const char* night : {"the first night: a new page", "the next night: the old page"}) {
    SCOPED_TRACE(night);
    testing::BatchOptions job = testing::JobIn(dir.path());
    job.umask = 022;
    job.account = accounts.Job(false);
    const testing::BatchResult run = testing::RunBatch(job);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(OwnedOf(dir / "web/page.html"),
              (Owned{accounts.job.uid(), accounts.web.gid(), 0644}));
    testing::BatchOptions reader;
    reader.directory = dir.path();
    reader.program = "/bin/cat";
    reader.arguments = {"web/page.html"};
    reader.account = testing::BatchOptions::Account{
        accounts.web.uid(), accounts.web.gid(), {accounts.web.gid()}};
    const testing::BatchResult read = testing::RunBatch(reader);
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, testing::ReadFile(dir / "web/page.html"));
  }
}

// What a file made in `folder` under `umask` gets: the built program's new page, and
// touch's file beside it.
struct Made {
  Owned owned;
  std::string acl;
  friend bool operator==(const Made&, const Made&) = default;
};

std::ostream& operator<<(std::ostream& out, const Made& made) {
  out << made.owned << ", ACL of " << made.acl.size() << " bytes:";
  for (const char byte : made.acl) out << " " << static_cast<int>(static_cast<unsigned char>(byte));
  return out;
}

// A new page gets from its folder what touch gets there under the same umask: the
// default ACL where the folder has one (the umask then plays no part), else 0666 less
// the umask.
TEST(PageOwner, ANewPageGetsWhatTouchGetsInItsFolder) {
  using namespace testing;
  const std::string no_default;
  const struct {
    const char* what;
    std::string default_acl;
  } folders[] = {
      {"no default ACL", no_default},
      {"a default ACL that gives others nothing",
       AclBytes({{kAclUserObj, 7}, {kAclGroupObj, 5}, {kAclOther, 0}})},
      {"a default ACL with a named reader", AclBytes({{kAclUserObj, 7},
                                                      {kAclUser, 5, kWebUser},
                                                      {kAclGroupObj, 5},
                                                      {kAclMask, 7},
                                                      {kAclOther, 0}})},
  };
  for (const auto& folder : folders) {
    for (const mode_t umask : {mode_t{022}, mode_t{077}}) {
      SCOPED_TRACE(std::string(folder.what) + ", umask 0" + std::to_string(umask / 8) +
                   std::to_string(umask % 8));
      TempDir dir;
      WriteJob(dir.path(), "web/page.html");
      fs::create_directory(dir / "web");
      if (!folder.default_acl.empty() &&
          setxattr((dir / "web").c_str(), "system.posix_acl_default", folder.default_acl.data(),
                   folder.default_acl.size(), 0) != 0)
        GTEST_SKIP() << "the file system of " << dir.path()
                     << " takes no ACL: " << std::strerror(errno);
      BatchOptions job = JobIn(dir.path());
      job.umask = umask;
      const BatchResult run = RunBatch(job);
      ASSERT_EQ(run.status, 0) << run.err;
      BatchOptions touch;
      touch.directory = dir.path();
      touch.program = "/usr/bin/touch";
      touch.arguments = {"web/touched"};
      touch.umask = umask;
      ASSERT_EQ(RunBatch(touch).status, 0);
      const Made page{OwnedOf(dir / "web/page.html"), AclOf(dir / "web/page.html")};
      const Made touched{OwnedOf(dir / "web/touched"), AclOf(dir / "web/touched")};
      EXPECT_EQ(page, touched);
    }
  }
}

}  // namespace
}  // namespace tabulon
