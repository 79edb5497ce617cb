// Whole runs on the real disk: the exit status after a failure at each step of the
// run, which changes no file, an old page replaced, and the built program itself.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/posix_file_system.h"
#include "support/child_process.h"
#include "support/fake_platform.h"
#include "support/file_tree.h"
#include "support/in_process_run.h"
#include "support/temp_dir.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;  // name -> bytes, regular files only

// The complete-run test looks for these exact bytes, and those of the footer below, at the two
// ends of the page, so both templates must reach it unchanged.
const std::string kHeader = "<html>\r\n<body>\r\n<h1>Corvale Net</h1>\r\n";
const std::string kFooter = "<p>Corvale Net coordinators</p>\r\n</body>\r\n</html>\r\n";
// The last byte is 0x1A, the end-of-text mark of DOS files, with no CR LF behind it. Cases that
// add a line to the list cut this one byte off first, so it has to stay last and single.
const std::string kNodelist =
    ";A Corvale Net nodelist for day 233\r\n"
    "Zone,7,Corvale_Zone,Some_Place,Zed_Coord,1-555-555-0001,9600,CM\r\n"
    "Host,700,Corvale_Net,Some_City,Hal_Host,1-555-555-0700,9600,CM\r\n"
    ",1,First_BBS,Some_Town,Sys_One,1-555-555-0701,9600,CM\r\n"
    "\x1a";

// Returns a fresh map on each call, so a test may erase or replace entries without touching
// another's files.
Files Standard() {
  return {{"tabulon.cfg", "Corvale Net\r\nnodelist\r\npage.html\r\n"},
          {"header.txt", kHeader},
          {"footer.txt", kFooter},
          {"nodelist.233", kNodelist}};
}

// Takes one level only: a subfolder appears as a marker and its contents are not looked at.
// Comparing two results shows added, missing and changed names, but not modes.
Files Snapshot(const fs::path& directory) {
  Files files;
  for (const auto& entry : fs::directory_iterator(directory))
    files[entry.path().filename().string()] =
        entry.is_regular_file() ? testing::ReadFile(entry.path()) : std::string("<directory>");
  return files;
}

// One conversion in `directory` (made the current one while it runs) with the
// file system of the program, on a screen and keyboard of the tests.
int ConvertIn(const fs::path& directory, std::string_view arguments, Date today = {2001, 3, 7}) {
  // The current folder belongs to the whole process, so it is put back after the run. The names in
  // the configuration are relative and are found only while `directory` is current.
  const fs::path before = fs::current_path();
  fs::current_path(directory);
  PosixFileSystem files;
  // The date is passed in rather than read from the clock, so two runs over the same files give
  // the same bytes and can be compared whole.
  FakePlatform fake(files, today);
  const int status = testing::ConvertOnScreen(fake, arguments);
  fs::current_path(before);
  return status;
}

// The page without its last `lines` CR LF lines.
std::string DropLines(std::string page, int lines) {
  // Each round cuts the final CR LF, then everything behind the CR LF before it. "a\r\nb\r\n"
  // becomes "a\r\nb", whose last CR LF is at 1, so 3 bytes stay: "a\r\n". When no earlier CR LF is
  // left the page becomes empty. The page must end in CR LF and hold at least `lines` lines.
  for (int i = 0; i < lines; ++i) {
    page.resize(page.size() - 2);
    page.resize(page.rfind("\r\n") == std::string::npos ? 0 : page.rfind("\r\n") + 2);
  }
  return page;
}

class EndToEndFilesTest : public ::testing::Test {
 protected:
  // The page of a complete run of the standard files.
  static const std::string& CompletePage() {
    // Converted once, at the first call, and then shared by the tests of this process. The check
    // inside is an EXPECT because an ASSERT cannot stand in a lambda that returns a value.
    static const std::string page = [] {
      testing::TempDir dir;
      testing::WriteFiles(dir.path(), Standard());
      EXPECT_EQ(ConvertIn(dir.path(), "tabulon.cfg"), 0);
      return testing::ReadFile(dir / "page.html");
    }();
    return page;
  }
  // The complete page up to the last-updated paragraph, and up to the last row.
  static std::string UpToFoot() {
    // Cutting by length is enough, since the footer's bytes are the last of the page.
    return CompletePage().substr(0, CompletePage().size() - kFooter.size());
  }
  // Three lines stand between the last row and the footer. The size of this text is therefore the
  // offset at which the first of them begins.
  static std::string UpToRows() { return DropLines(UpToFoot(), 3); }
};

TEST_F(EndToEndFilesTest, ACompleteRunReplacesTheOldPage) {
  const std::string& page = CompletePage();
  // Must stop the test when it fails: on a page shorter than the footer, the subtraction below
  // would wrap around.
  ASSERT_GT(page.size(), kHeader.size() + kFooter.size());
  EXPECT_EQ(page.substr(0, kHeader.size()), kHeader);
  EXPECT_EQ(page.substr(page.size() - kFooter.size()), kFooter);
  // The list has First_BBS; underscores become blanks on the page.
  EXPECT_NE(page.find("First BBS"), std::string::npos);
  EXPECT_NE(page.find("</table>\r\n"), std::string::npos);

  testing::TempDir dir;
  Files files = Standard();
  // The blanks around the name are dropped, but its case is kept for the new file.
  files["tabulon.cfg"] = "Corvale Net\r\nnodelist\r\n  Page.HTML \r\n";
  files["PAGE.HTML"] = std::string(5000, 'o') + "\r\n";  // an old, longer page under another case
  testing::WriteFiles(dir.path(), files);
  ASSERT_EQ(ConvertIn(dir.path(), "TABULON.CFG"), 0);
  // The old spelling must be gone: on a disk that tells case apart, a page written beside it would
  // leave two files, and the snapshot would show both.
  files.erase("PAGE.HTML");
  files["Page.HTML"] = page;
  EXPECT_EQ(Snapshot(dir.path()), files)
      << "the page replaced under the name as written, nothing else touched";
  ASSERT_EQ(ConvertIn(dir.path(), "tabulon.cfg"), 0);
  EXPECT_EQ(Snapshot(dir.path()), files) << "a second run gives the same page";
}

struct FailureCase {
  const char* what;
  std::function<void(Files&)> change;
  const char* arguments;
  int status;
  // The file that gets the old page's text and mode in the second round of a case.
  const char* page = "page.html";  // the page the configuration names
  int status_with_old_page = 0;    // when an old page changes the outcome
};

// A failure at each step, with and without an old page: the status, and every file
// exactly as it was, mode for mode, with nothing left beside the page.
TEST_F(EndToEndFilesTest, AFailureAtAnyStepLeavesEveryFileAsItWas) {
  // The path is captured by value because the returned function outlives the call that made it.
  const auto output = [](const std::string& path) {
    return [path](Files& f) { f["tabulon.cfg"] = "Corvale Net\r\nnodelist\r\n" + path + "\r\n"; };
  };
  // The number before each name is the step at which the run fails. The two-line configuration has
  // 0x1A ahead of its third line, so reading ends after two lines and gives 62. The names that
  // clash with an input differ from it in case, so that comparison has to ignore case. Where the
  // page is the nodelist itself, it is no candidate for the search, and the result is 53.
  const FailureCase cases[] = {
      {"3: no argument", [](Files&) {}, "", 52},
      {"3: no configuration file", [](Files&) {}, "missing.cfg", 53},
      {"3: a two-line configuration",
       [&](Files& f) { f["tabulon.cfg"] = "Corvale Net\r\nnodelist\r\n\x1apage.html\r\n"; },
       "tabulon.cfg", 62},
      {"4: no page name", output("  "), "tabulon.cfg", 52},
      {"4: a wildcard in the page's name", output("page*.html"), "tabulon.cfg", 64},
      {"4: the page's directory is missing", output("nodir/page.html"), "tabulon.cfg", 76},
      {"4: the page is a directory", output("site"), "tabulon.cfg", 75},
      {"4: the page named as the header", output("HEADER.TXT"), "tabulon.cfg", 55},
      {"4: the page named as the configuration", output("Tabulon.cfg"), "tabulon.cfg", 55},
      {"4: the page named as the footer", output("Footer.Txt"), "tabulon.cfg", 55},
      {"5: no header.txt", [](Files& f) { f.erase("header.txt"); }, "tabulon.cfg", 53},
      {"6: an empty nodelist base",
       [](Files& f) { f["tabulon.cfg"] = "Corvale Net\r\n\r\npage.html\r\n"; }, "tabulon.cfg", 64},
      {"8: no nodelist", [](Files& f) { f.erase("nodelist.233"); }, "tabulon.cfg", 53},
      {"8: the nodelist's directory is missing",
       [](Files& f) { f["tabulon.cfg"] = "Corvale Net\r\nlists/nodelist\r\npage.html\r\n"; },
       "tabulon.cfg", 76},
      {"8: the page is the nodelist", output("nodelist.233"), "tabulon.cfg", 53, "nodelist.233"},
      {"11: an over-long line",
       [](Files& f) {
         // The closing 0x1A is removed first, because text behind that mark counts as past the
         // end.
         f["nodelist.233"] = kNodelist.substr(0, kNodelist.size() - 1) + std::string(40000, 'x');
       },
       "tabulon.cfg", 5},
      {"11: a node line without its fields",
       [](Files& f) { f["nodelist.233"] = kNodelist.substr(0, kNodelist.size() - 1) + ",2\r\n"; },
       "tabulon.cfg", 6},
      {"15: no footer.txt", [](Files& f) { f.erase("footer.txt"); }, "tabulon.cfg", 53},
  };
  for (const FailureCase& c : cases) {
    for (const bool old_page : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (old_page ? ", with an old page" : ""));
      testing::TempDir dir;
      // Made for every case, though just one names it as its page.
      fs::create_directory(dir / "site");
      Files files = Standard();
      // When the page is nodelist.233 the entry already exists, and its list must not be
      // overwritten.
      if (old_page && !files.contains(c.page))
        files[c.page] = "<p>the page of an earlier run</p>\r\n";
      c.change(files);
      testing::WriteFiles(dir.path(), files);
      // Mode 0604 is not one a newly made file usually gets, so a page written anew with the same
      // bytes would still show as a change.
      if (old_page)
        fs::permissions(dir / c.page,
                        fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
      // Taken after the mode is set, or the test's own change would be reported as the run's.
      const testing::FileTree before = testing::SnapshotTree(dir.path());
      const int expected =
          old_page && c.status_with_old_page != 0 ? c.status_with_old_page : c.status;
      EXPECT_EQ(ConvertIn(dir.path(), c.arguments), expected);
      EXPECT_EQ(testing::TreeChanges(before, testing::SnapshotTree(dir.path())), "");
    }
  }
}

TEST_F(EndToEndFilesTest, AFullDiskAtTheClosingRowsLeavesTheOldPage) {
  testing::TempDir dir;
  Files files = Standard();
  files["page.html"] = "<p>the page of an earlier run</p>\r\n";
  testing::WriteFiles(dir.path(), files);
  // Worked out in the parent, where no limit holds; the complete page could not be written under
  // the one set below.
  const std::string rows = UpToRows();
  const testing::FileTree before = testing::SnapshotTree(dir.path());
  // A file-size limit just past the last row: the credit row is written only in part.
  const int status = testing::InChild([&]() -> testing::ChildRun {
                       // By default this signal kills a process that writes past its file-size
                       // limit. Ignored, it lets the write fail with an error, which the run can
                       // report as 61.
                       std::signal(SIGXFSZ, SIG_IGN);
                       // Ten bytes into the line after the last row. The hard limit is lowered
                       // too, which an unprivileged process cannot undo, so this is done in a
                       // child.
                       const rlimit limit{rows.size() + 10, rows.size() + 10};
                       // A status of its own, so a failed setup is not taken for the expected 61.
                       if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return {98, "setrlimit failed"};
                       return {ConvertIn(dir.path(), "tabulon.cfg"), {}};
                     }).status;
  EXPECT_EQ(status, 61);
  EXPECT_EQ(testing::TreeChanges(before, testing::SnapshotTree(dir.path())), "");
}

TEST_F(EndToEndFilesTest, AReadOnlyOldPageIsKept) {
  // Root may write a file whatever its mode, so the run has to be made as an ordinary user, and
  // the test is skipped where that switch fails.
  testing::UnprivilegedFolder dir;
  Files files = Standard();
  files["page.html"] = "<p>kept</p>\r\n";
  testing::WriteFiles(dir.path(), files);
  fs::permissions(dir / "page.html",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const testing::ChildRun run = dir.Run([&] {
    return testing::ChildRun{ConvertIn(dir.path(), "tabulon.cfg"), {}};
  });
  if (run.status == testing::kCannotSwitchUser) GTEST_SKIP() << run.text;
  // Renaming a file over another needs write permission on the folder, not on the file replaced.
  // The refusal therefore has to come from the old page's own mode.
  EXPECT_EQ(run.status, 75);
  EXPECT_EQ(Snapshot(dir.path()), files);
}

TEST_F(EndToEndFilesTest, TheBuiltProgramWritesTheSamePage) {
  if (!fs::exists(TABULON_PROGRAM))
    GTEST_SKIP() << "the program is not built at " << TABULON_PROGRAM;
  testing::TempDir dir;
  Files files = Standard();
  // The base here and the argument below differ in case from the files on disk, so the built
  // program's own name lookup is tried too.
  files["tabulon.cfg"] = "Corvale Net\r\nNODELIST\r\npage.html\r\n";
  testing::WriteFiles(dir.path(), files);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The shell changes folder for itself alone, and the quotes keep blanks in either path. With
  // input from /dev/null and output to a file, the program has no terminal.
  const std::string command = "cd '" + dir.path().string() + "' && '" + TABULON_PROGRAM +
                              "' Tabulon.Cfg </dev/null >screen.txt 2>&1";
  const int status = std::system(command.c_str());
  // The exit status below has a meaning only if the shell ended by itself and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string page = testing::ReadFile(dir / "page.html");

  testing::TempDir again;
  testing::WriteFiles(again.path(), Standard());
  // The same conversion in this process, given today's date. The C library counts years from 1900
  // and months from 0, so 7 March 2001 is held as 101, 2, 7.
  ASSERT_EQ(ConvertIn(again.path(), "tabulon.cfg",
                      Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday}),
            0);
  EXPECT_EQ(page, testing::ReadFile(again / "page.html")) << "same page, dated today";
}

}  // namespace
}  // namespace tabulon
