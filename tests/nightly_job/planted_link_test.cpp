// An inbound folder that the mailer's account owns, as real set-ups have it: a link
// that account plants among the lists, to a file only the run may read or to one that
// never ends, is passed over with a warning line, and the real list is published; a
// link of the run's own user or of root is read as its target.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/batch_process.h"
#include "support/nodelist_checksum.h"
#include "support/temp_dir.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;

// The id of no account: the page's owner, as whom the README has the job run.
constexpr uid_t kPageOwner = 4242;

// A throwaway account for the mailer, made with useradd and removed again.
class MailerAccount {
 public:
  MailerAccount() : name_("tabmail" + std::to_string(::getpid())) {
    const std::string add = "useradd -M -N -s /usr/sbin/nologin " + name_ + " >/dev/null 2>&1";
    if (std::system(add.c_str()) != 0) return;
    if (const passwd* entry = ::getpwnam(name_.c_str())) uid_ = entry->pw_uid;
  }
  ~MailerAccount() {
    if (uid_ != 0) (void)std::system(("userdel " + name_ + " >/dev/null 2>&1").c_str());
  }
  MailerAccount(const MailerAccount&) = delete;
  MailerAccount& operator=(const MailerAccount&) = delete;

  bool made() const { return uid_ != 0; }
  uid_t uid() const { return uid_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  uid_t uid_ = 0;
};

std::string List(const std::string& board) {
  return testing::WithChecksum(
      ";A Corvale Nodelist for Friday -- Day number 358 : 00000\r\n"
      "Zone,7,Corvale_Zone,Some_Place,Zed_Coord,1-555-555-0001,9600,CM\r\n"
      "Host,700,Corvale_Net,Some_City,Hal_Host,1-555-555-0700,9600,CM\r\n,1," +
      board + ",Some_Town,Sys_One,1-555-555-0701,9600,CM\r\n\x1a");
}

TEST(PlantedLink, ALinkOfAnotherAccountIsPassedOverAndOneOfTheRunsOwnRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "not root: no second account to plant links as";
  const MailerAccount mailer;
  if (!mailer.made()) GTEST_SKIP() << "useradd could not make a throwaway account";
  enum class Maker { kMailer, kRoot, kPageOwner };
  const struct {
    const char* what;
    const char* target;  // in the run's folder, or an absolute path
    Maker maker;
    bool as_page_owner;   // the run's user: root, or the page's owner
    const char* read;     // the board on the page
    const char* warning;  // after "in/nodelist.999 is a link "; "" for none
  } cases[] = {
      {"the mailer's, to a list only root may read", "secret/list", Maker::kMailer, false,
       "Real BBS", "made by MAILER"},
      {"the mailer's, to a PIN only root may read", "secret/pin", Maker::kMailer, false, "Real BBS",
       "made by MAILER"},
      {"the mailer's, to a file whose time is always now", "/proc/kmsg", Maker::kMailer, false,
       "Real BBS", "made by MAILER"},
      {"the mailer's, the run as the page's owner", "open/list", Maker::kMailer, true, "Real BBS",
       "made by MAILER"},
      {"root's, to a list", "secret/list", Maker::kRoot, false, "Secret BBS", ""},
      {"the page owner's own, as the page's owner", "open/list", Maker::kPageOwner, true,
       "Secret BBS", ""},
      {"root's, to a folder", "secret", Maker::kRoot, false, "Real BBS", "to no regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    fs::permissions(dir.path(), fs::perms(0755));
    testing::WriteFiles(dir.path(), {{"tabulon.cfg", "Corvale Net\r\nin/nodelist\r\npage.html\r\n"},
                                     {"header.txt", "<html>\r\n"},
                                     {"footer.txt", "</html>\r\n"}});
    fs::create_directory(dir / "secret");
    testing::WriteFile(dir / "secret" / "list", List("Secret_BBS"));
    testing::WriteFile(dir / "secret" / "pin", "4711\r\n");
    fs::permissions(dir / "secret" / "list", fs::perms(0600));
    fs::permissions(dir / "secret" / "pin", fs::perms(0600));
    fs::permissions(dir / "secret", fs::perms(0700));
    fs::create_directory(dir / "open");
    testing::WriteFile(dir / "open" / "list", List("Secret_BBS"));
    fs::create_directory(dir / "in");
    ASSERT_EQ(::chown((dir / "in").c_str(), mailer.uid(), static_cast<gid_t>(-1)), 0);
    testing::WriteFile(dir / "in" / "nodelist.358", List("Real_BBS"));
    testing::SetModified(dir / "in" / "nodelist.358", 1'000'000'000);
    const fs::path target = c.target[0] == '/' ? fs::path(c.target) : dir / c.target;
    const fs::path link = dir / "in" / "nodelist.999";  // newer than the list
    fs::create_symlink(target, link);
    const uid_t owner = c.maker == Maker::kMailer      ? mailer.uid()
                        : c.maker == Maker::kPageOwner ? kPageOwner
                                                       : 0;
    ASSERT_EQ(::lchown(link.c_str(), owner, static_cast<gid_t>(-1)), 0);
    testing::BatchOptions options;
    options.directory = dir.path();
    options.arguments = {"tabulon.cfg"};
    if (c.as_page_owner) {
      ASSERT_EQ(::chown(dir.path().c_str(), kPageOwner, kPageOwner), 0);
      options.user = kPageOwner;
      options.group = kPageOwner;
    }
    const testing::BatchResult run = testing::RunBatch(options);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string page = testing::ReadFile(dir / "page.html");
    EXPECT_NE(page.find(std::string("<td>") + c.read + "</td>"), std::string::npos) << page;
    std::string warning = c.warning;
    if (const auto at = warning.find("MAILER"); at != std::string::npos)
      warning.replace(at, 6, mailer.name());
    const std::string line =
        "tabulon: warning: in/nodelist.999 is a link " + warning + "; passed over\n";
    if (warning.empty()) {
      EXPECT_EQ(run.err.find("passed over"), std::string::npos) << run.err;
    } else {
      EXPECT_EQ(run.err.substr(0, line.size()), line) << run.err;
    }
    EXPECT_EQ(run.err.find("checksum"), std::string::npos) << "nothing of the target is told";
  }
}

}  // namespace
}  // namespace tabulon
