// The failure's one line as a sysop reads it in a cron log: for each way a run goes
// wrong, what failed, where (the file as found on disk, the folder looked in, the
// configuration's line) and why (the system's words, the folder that refuses).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "support/batch_process.h"
#include "support/read_only_mount.h"
#include "support/temp_dir.h"
#include "support/throwaway_account.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

const char* const kNodelist =
    ";A Brightwater nodelist\r\n"
    "Zone,9,Bw_Zone,Bw_Town,Ida_Bw,1-555-0900,9600,CM\r\n"
    "Host,910,Bw_Net,Bw_Town,Jo_Bw,1-555-0910,9600,CM\r\n"
    ",1,Bw_BBS,Bw_Town,Kay_Bw,1-555-0911,9600,CM\r\n";

// A complete job, keyed by file name, so that a case fails only through its own configuration,
// arguments or change to the folder.
Files Job(const std::string& config) {
  return {{"tabulon.cfg", config},
          {"header.txt", "<html>\r\n"},
          {"footer.txt", "</html>\r\n"},
          {"nodelist.233", kNodelist}};
}
const std::string kConfig = "Brightwater Net\r\nnodelist\r\npage.html\r\n";

using testing::ReadOnlyMount;

// Gives `folder` and everything in it to `account`.
void GiveTo(const testing::ThrowawayAccount& account, const fs::path& folder) {
  // The folder comes first and by itself because the iterator below yields only what is inside it.
  // lchown acts on a symbolic link itself, not on the file it points to.
  ASSERT_EQ(lchown(folder.c_str(), account.uid(), account.gid()), 0);
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    ASSERT_EQ(lchown(entry.path().c_str(), account.uid(), account.gid()), 0);
}

// What a case needs from the machine; where that cannot be had, the case is skipped, not failed.
// Permission cases need an ordinary account because mode bits do not stop root, while a read-only
// mount refuses root too.
enum class Needs { kNothing, kJobUser, kReadOnlyMount };

TEST(FailureLine, SaysWhatFailedWhereAndWhy) {
  struct Case {
    const char* what;
    Needs needs;
    std::string config;  // tabulon.cfg; the job's files beside it
    // Runs after the job's files are written and, for kJobUser, after they are given to the
    // account, so whatever it creates belongs to the test's own user.
    std::function<void(const fs::path&)> change;
    std::vector<std::string> arguments;
    // Equal to the error number in the message, for instance 53 for a file not found; the two
    // usage errors carry no number and end with 2.
    int status;
    // The whole of the error output, compared exactly, so an extra line or a missing line feed
    // fails the case.
    std::string err;  // "{dir}": the run's folder
  };
  const auto none = [](const fs::path&) {};
  const std::vector<std::string> standard{"tabulon.cfg"};
  const Case cases[] = {
      // Why: the system's words, and the folder that refuses named as the one at fault.
      {"a template only root may read", Needs::kJobUser, kConfig,
       [](const fs::path& dir) {
         // The account already owns the file by now, so it must go back to root; with read and
         // write left to the owner alone, the account has no access.
         ASSERT_EQ(chown((dir / "header.txt").c_str(), 0, 0), 0);
         fs::permissions(dir / "header.txt", fs::perms::owner_read | fs::perms::owner_write);
       },
       standard, 75, "tabulon: header.txt: Path/File access error (error 75): Permission denied\n"},
      {"a page folder no one may write", Needs::kJobUser,
       "Brightwater Net\r\nnodelist\r\nwww/nodes.html\r\n",
       [](const fs::path& dir) {
         fs::create_directory(dir / "www");
         // Mode 0555 lets the account enter and list the folder but not create in it, so the
         // message names www as the thing refused and the page only as the consequence.
         fs::permissions(dir / "www", fs::perms(0555));
       },
       standard, 75,
       "tabulon: www: Path/File access error (error 75): Permission denied; this folder may not "
       "be written, so www/nodes.html cannot be made in it; from tabulon.cfg, line 3\n"},
      {"a configuration in a folder that may not be searched",
       Needs::kJobUser,
       kConfig,
       [](const fs::path& dir) {
         fs::create_directory(dir / "conf");
         fs::copy_file(dir / "tabulon.cfg", dir / "conf" / "tabulon.cfg");
         // Mode 0600 has no search bit, so a path through conf cannot be followed. The
         // configuration was named by the argument, hence no "from tabulon.cfg" at the message's
         // end.
         fs::permissions(dir / "conf", fs::perms(0600));
       },
       {"conf/tabulon.cfg"},
       75,
       "tabulon: conf: Path/File access error (error 75): Permission denied; this folder may not "
       "be searched, so conf/tabulon.cfg cannot be reached\n"},
      {"an inbound folder that may not be listed", Needs::kJobUser,
       "Brightwater Net\r\nin/nodelist\r\npage.html\r\n",
       [](const fs::path& dir) {
         fs::create_directory(dir / "in");
         fs::rename(dir / "nodelist.233", dir / "in" / "nodelist.233");
         // Mode 0311 leaves others the search bit without the read bit: a file of known name could
         // be reached, but matching nodelist.* needs a listing, and that is what fails.
         fs::permissions(dir / "in", fs::perms(0311));
       },
       standard, 75,
       "tabulon: in: Path/File access error (error 75): Permission denied; this folder may not be "
       "listed, so in/nodelist.* cannot be searched; from tabulon.cfg, line 2\n"},
      {"a page on a read-only file system", Needs::kReadOnlyMount,
       "Brightwater Net\r\nnodelist\r\nro/page.html\r\n", none, standard, 70,
       "tabulon: ro/page.html: Permission denied (error 70): Read-only file system; from "
       "tabulon.cfg, line 3\n"},
      // Where: the folder looked in, the configuration's line, blanks that show.
      {"run from another folder than the templates'",
       Needs::kNothing,
       kConfig,
       [](const fs::path& dir) {
         fs::create_directory(dir / "job");
         fs::rename(dir / "tabulon.cfg", dir / "job" / "tabulon.cfg");
         // The configuration now lies in job, yet the message must give the run's own folder:
         // templates are looked for there, not beside the configuration.
         fs::remove(dir / "header.txt");
       },
       {"job/tabulon.cfg"},
       53,
       "tabulon: header.txt: File not found (error 53): No such file or directory; looked for "
       "in {dir}\n"},
      {"a trailing blank on line 2", Needs::kNothing,
       "Brightwater Net\r\nnodelist \r\npage.html\r\n", none, standard, 53,
       "tabulon: 'nodelist .*': File not found (error 53): no file matches; looked for in {dir}; "
       "from tabulon.cfg, line 2\n"},
      {"a blank first line shifts the lines", Needs::kNothing,
       "\r\nBrightwater Net\r\nnodelist\r\npage.html\r\n", none, standard, 53,
       "tabulon: Brightwater Net.*: File not found (error 53): no file matches; looked for in "
       "{dir}; from tabulon.cfg, line 2\n"},
      {"the nodelist given as the configuration",
       Needs::kNothing,
       kConfig,
       none,
       {"nodelist.233"},
       53,
       "tabulon: Zone,9,Bw_Zone,Bw_Town,Ida_Bw,1-555-0900,9600,CM.*: File not found (error 53): "
       "no file matches; looked for in {dir}; from nodelist.233, line 2\n"},
      {"a page in a folder that is not there", Needs::kNothing,
       "Brightwater Net\r\nnodelist\r\nsite/page.html\r\n", none, standard, 76,
       "tabulon: site/page.html: Path not found (error 76): No such file or directory; looked "
       "for in {dir}/site; from tabulon.cfg, line 3\n"},
      // The configuration's shape.
      {"a configuration of two lines", Needs::kNothing, "Brightwater Net\r\nnodelist\r\n", none,
       standard, 62,
       "tabulon: tabulon.cfg: Input past end of file (error 62): tabulon.cfg has 2 lines; it "
       "needs three: the network's name, the nodelist's base name, the page\n"},
      {"an empty configuration", Needs::kNothing, "", none, standard, 62,
       "tabulon: tabulon.cfg: Input past end of file (error 62): tabulon.cfg has 0 lines; it "
       "needs three: the network's name, the nodelist's base name, the page\n"},
      {"an empty line 3", Needs::kNothing, "Brightwater Net\r\nnodelist\r\n\r\n", none, standard,
       52,
       "tabulon: tabulon.cfg, line 3: Bad file name or number (error 52): the page's name is "
       "empty\n"},
      {"a line 3 of blanks", Needs::kNothing, "Brightwater Net\r\nnodelist\r\n   \r\n", none,
       standard, 52,
       "tabulon: tabulon.cfg, line 3: Bad file name or number (error 52): the page's name is "
       "empty\n"},
      {"no argument",
       Needs::kNothing,
       kConfig,
       none,
       {},
       52,
       "tabulon: (no configuration named): Bad file name or number (error 52): usage: tabulon "
       "CONFIG\n"},
      {"an empty argument",
       Needs::kNothing,
       kConfig,
       none,
       {""},
       52,
       "tabulon: (no configuration named): Bad file name or number (error 52): usage: tabulon "
       "CONFIG\n"},
      // Names as on disk, every folder of them too, fixed where the failure was raised.
      {"the page's folder in another case on disk", Needs::kNothing,
       "Brightwater Net\r\nnodelist\r\nWWW/page.html\r\n",
       [](const fs::path& dir) {
         fs::create_directory(dir / "www");
         // The configuration says WWW and the disk has www, so the message must show the disk's
         // spelling. The link's target exists, which shows that the link itself is refused.
         fs::create_symlink("/dev/null", dir / "www" / "page.html");
       },
       standard, 75,
       "tabulon: www/page.html: Path/File access error (error 75): a symbolic link, which the "
       "page never replaces; from tabulon.cfg, line 3\n"},
      {"a refused old page in another case", Needs::kNothing, kConfig,
       [](const fs::path& dir) { fs::create_directory(dir / "Page.Html"); }, standard, 75,
       "tabulon: Page.Html: Path/File access error (error 75): a folder, not a page; from "
       "tabulon.cfg, line 3\n"},
      {"the configuration named in upper case",
       Needs::kNothing,
       "Brightwater Net\r\n",
       none,
       {"TABULON.CFG"},
       62,
       "tabulon: tabulon.cfg: Input past end of file (error 62): tabulon.cfg has 1 line; it needs "
       "three: the network's name, the nodelist's base name, the page\n"},
      {"a nodelist line in a list upper case on disk", Needs::kNothing, kConfig,
       [](const fs::path& dir) {
         fs::remove(dir / "nodelist.233");
         testing::WriteFile(dir / "NODELIST.233", std::string(kNodelist) + ",2,Cut\r\n");
       },
       standard, 6, "tabulon: NODELIST.233, line 5: Overflow (error 6)\n"},
      // Usage errors.
      {"an option not known",
       Needs::kNothing,
       kConfig,
       none,
       {"-x"},
       2,
       "tabulon: unrecognized option '-x'\nTry 'tabulon --help' for more information.\n"},
      {"two configurations",
       Needs::kNothing,
       kConfig,
       none,
       {"tabulon.cfg", "other.cfg"},
       2,
       "tabulon: one configuration only (2 given)\nTry 'tabulon --help' for more information.\n"},
      // Names beyond ASCII: UTF-8 as it is, a C1 control and bytes not UTF-8 escaped.
      {"a name holding U+009B",
       Needs::kNothing,
       kConfig,
       none,
       {"net\xC2\x9B"
        "2J.cfg"},
       53,
       "tabulon: net\\xC2\\x9B2J.cfg: File not found (error 53): No such file or directory; "
       "looked for in {dir}\n"},
      {"a name in UTF-8 with a byte that is not",
       Needs::kNothing,
       kConfig,
       none,
       {"r\xC3\xA9seau\xFF\xC3.cfg"},
       53,
       "tabulon: r\xC3\xA9seau\\xFF\\xC3.cfg: File not found (error 53): No such file or "
       "directory; looked for in {dir}\n"},
  };
  // Made once and shared by the cases that need it; the others run even if it could not be made.
  const testing::ThrowawayAccount account{"job"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs == Needs::kJobUser && !account.made()) {
      std::cout << "[ SKIPPED  ] " << c.what << ": " << account.why() << "\n";
      // A plain continue, since GTEST_SKIP would leave the test function and drop the remaining
      // cases with it.
      continue;
    }
    testing::TempDir dir;
    testing::WriteFiles(dir.path(), Job(c.config));
    // Declared after dir, so it is destroyed before dir at the end of each pass, and the mount's
    // object is gone before the folder that holds its mount point.
    std::unique_ptr<ReadOnlyMount> read_only;
    if (c.needs == Needs::kReadOnlyMount) {
      read_only = std::make_unique<ReadOnlyMount>(dir / "ro");
      if (!read_only->mounted()) {
        std::cout << "[ SKIPPED  ] " << c.what << ": no file system can be mounted here\n";
        continue;
      }
    }
    testing::BatchOptions options;
    options.directory = dir.path();
    options.arguments = c.arguments;
    if (c.needs == Needs::kJobUser) {
      // Must come before the change below: given away afterwards, header.txt, www, conf and in
      // would belong to the account, and the refusals set up for it would no longer be the ones
      // tested.
      GiveTo(account, dir.path());
      options.user = account.uid();
      options.group = account.gid();
    }
    c.change(dir.path());
    const testing::BatchResult run = RunBatch(options);
    std::string err = c.err;
    // Replaces each "{dir}", five characters long, so "{dir}/site" becomes the folder's real path
    // followed by /site. The path is canonical because a temporary folder may be reached through a
    // symbolic link. The search restarts from the front and ends when no marker is left.
    for (std::size_t at; (at = err.find("{dir}")) != std::string::npos;)
      err.replace(at, 5, fs::canonical(dir.path()).string());
    // Both checks are EXPECT, so a wrong status still shows the error text, and the loop goes on
    // to the next case.
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, err);
  }
}

}  // namespace
}  // namespace tabulon
