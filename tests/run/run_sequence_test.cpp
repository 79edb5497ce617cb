// The top of the run: what ends it early becomes one report or one break, with the
// exit status a caller can tell apart from success.
#include "run/run_sequence.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <new>

#include "run/log_progress.h"
#include "support/acting_file_system.h"
#include "support/fake_platform.h"
#include "support/forwarding_file_system.h"
#include "support/in_process_run.h"
#include "support/shown.h"

namespace tabulon {
namespace {

using testing::Shown;

// A disk whose reads find no memory left for them.
class NoMemoryFileSystem : public ForwardingFileSystem {
 public:
  NoMemoryFileSystem() : ForwardingFileSystem(memory) {}
  int FileRead(File&, char*, std::size_t, std::size_t&) override { throw std::bad_alloc(); }
  MemoryFileSystem memory;
};

TEST(RunSequenceTest, RunningOutOfMemoryIsReportedAs7) {
  NoMemoryFileSystem files;
  files.memory.AddFile("tabulon.cfg", "Net\r\nnodelist\r\npage.html\r\n");
  FakePlatform fake(files);
  EXPECT_EQ(testing::ConvertOnScreen(fake, "tabulon.cfg"), 7);
  EXPECT_EQ(fake.screen.RowText(2).substr(0, 15), "Error number 7 ");
  EXPECT_EQ(fake.keyboard.waits.size(), 1u);
  EXPECT_EQ(files.memory.OpenHandles(), 0);
}

TEST(RunSequenceTest, ABreakBeforeTheFirstStepTouchesNothing) {
  FakePlatform fake;
  MemoryFileSystem& files = fake.memory;
  files.AddFile("tabulon.cfg", "Net\r\nnodelist\r\npage.html\r\n");
  files.AddFile("page.html", "old\r\n");
  fake.breaks.Record(SIGTERM);
  EXPECT_EQ(testing::ConvertOnScreen(fake, "tabulon.cfg"), 128 + SIGTERM);
  EXPECT_EQ(fake.screen.RowText(1).substr(0, 8), "*Break* ");
  EXPECT_EQ(files.Contents("page.html"), "old\r\n");
  EXPECT_TRUE(fake.keyboard.waits.empty()) << "a break is no failure: no report, no wait";
  EXPECT_EQ(fake.keyboard.any_key_waits, 0) << "only Ctrl+C prompts";
}

// Memory that runs out in any step is error 7, and its line names the file of that
// step: the configuration, the page, a template, the search's pattern or the nodelist
// as found on disk.
TEST(RunSequenceTest, RunningOutOfMemoryNamesTheFileOfTheStep) {
  // Out of memory at the `opening`th open of the input `input`, at the new page's
  // creation, or at the listing of the nodelist's folder.
  class ShortOfMemory : public ForwardingFileSystem {
   public:
    ShortOfMemory(MemoryFileSystem& files, std::string_view input, int opening, bool create,
                  bool list)
        : ForwardingFileSystem(files),
          input_(input),
          opening_(opening),
          create_(create),
          list_(list) {}
    int OpenForReading(std::string_view path, std::unique_ptr<File>& file) override {
      if (path == input_ && --opening_ == 0) throw std::bad_alloc();
      return ForwardingFileSystem::OpenForReading(path, file);
    }
    int CreateExclusiveAt(Folder& folder, std::string_view name, unsigned mode,
                          std::unique_ptr<File>& file) override {
      if (create_) throw std::bad_alloc();
      return ForwardingFileSystem::CreateExclusiveAt(folder, name, mode, file);
    }
    int ListFolder(std::string_view path, std::vector<std::string>& names) override {
      if (list_ && path == "lists/") throw std::bad_alloc();
      return ForwardingFileSystem::ListFolder(path, names);
    }

   private:
    std::string input_;
    int opening_;
    bool create_;
    bool list_;
  };
  const struct {
    const char* input;
    int opening;
    bool create;
    bool list;
    const char* named;
  } cases[] = {
      {"tabulon.cfg", 1, false, false, "tabulon.cfg"},
      {"", 1, true, false, "page.html"},
      {"header.txt", 1, false, false, "header.txt"},
      {"", 1, false, true, "lists/nodelist.*"},
      // The search opens each candidate to learn when its list was issued.
      {"lists/NODELIST.233", 1, false, false, "lists/nodelist.*"},
      {"lists/NODELIST.233", 2, false, false, "lists/NODELIST.233"},
      {"footer.txt", 1, false, false, "footer.txt"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem memory;
    memory.AddFile("tabulon.cfg", "Net\r\nlists/nodelist\r\npage.html\r\n");
    memory.AddFile("header.txt", "<html>\r\n");
    memory.AddFile("footer.txt", "</html>\r\n");
    memory.AddDirectory("lists");
    memory.AddFile("lists/NODELIST.233", ",1,a,b,c,d,9600\r\n");
    ShortOfMemory files(memory, c.input, c.opening, c.create, c.list);
    FakePlatform fake(files);
    MemoryLog log;
    LogProgress progress(log);
    EXPECT_EQ(RunConversion(fake.platform, progress, "tabulon.cfg"), 7) << c.named;
    EXPECT_EQ(log.err, "tabulon: " + std::string(c.named) + ": Out of memory (error 7)\n");
    EXPECT_EQ(memory.Contents("page.html"), std::nullopt) << c.named;
    EXPECT_EQ(memory.OpenHandles(), 0) << c.named;
  }
}

// The commit point: a break signal that comes while the new page goes to the disk keeps
// the old page and ends the run as the break; one that comes once the rename is made
// finds the run complete. Either way the signal is taken when the hold ends.
TEST(RunSequenceTest, ABreakAtTheCommitPointKeepsTheOldPageOrFindsTheRunComplete) {
  using Call = testing::ActingFileSystem::Call;
  const auto run = [](MemoryFileSystem& memory, Call call, bool with_break) {
    memory.AddFile("tabulon.cfg", "Net\r\nnodelist\r\npage.html\r\n");
    memory.AddFile("header.txt", "<html>\r\n");
    memory.AddFile("footer.txt", "</html>\r\n");
    memory.AddFile("nodelist.233",
                   "Zone,1,Zone_One,Here,Jo,1-1,9600\r\n,2,Node,There,Al,1-2,9600\r\n");
    memory.AddFile("page.html", "old\r\n");
    testing::ActingFileSystem files(memory);
    FakePlatform fake(files);
    if (with_break) files.After(call, [&] { fake.breaks.Arrive(SIGTERM); });
    const int status = testing::ConvertOnScreen(fake, "tabulon.cfg");
    EXPECT_EQ(fake.breaks.holds, 0) << "the hold ends";
    EXPECT_EQ(fake.breaks.Pending(), with_break ? SIGTERM : 0) << "and the signal is taken";
    return status;
  };
  MemoryFileSystem undisturbed;
  ASSERT_EQ(run(undisturbed, Call::kFileSync, false), 0);
  const std::string complete = undisturbed.Contents("page.html").value_or("");
  ASSERT_NE(complete, "old\r\n");
  struct Case {
    const char* what;
    Call call;
    int status;
    std::string page;
  };
  const Case cases[] = {
      {"while the new page is flushed, before the rename", Call::kFileSync, 128 + SIGTERM,
       "old\r\n"},
      {"right after the rename", Call::kRenameAt, 0, complete},
      {"while the folder is flushed after the rename", Call::kSyncFolder, 0, complete},
  };
  for (const Case& c : cases) {
    MemoryFileSystem memory;
    EXPECT_EQ(run(memory, c.call, true), c.status) << c.what;
    EXPECT_EQ(memory.Contents("page.html"), c.page) << c.what;
    EXPECT_EQ(memory.Names(), undisturbed.Names()) << c.what << ": no new page left beside it";
  }
}

// A log whose standard output takes `taken` lines, then answers `error` for each.
class FailingLog : public MemoryLog {
 public:
  FailingLog(int taken, int error) : taken_(taken), error_(error) {}
  int WriteOut(std::string_view line) override {
    if (taken_ == 0) return error_;
    --taken_;
    return MemoryLog::WriteOut(line);
  }

 private:
  int taken_;
  int error_;
};

// With a log: the rows counted by the kind of line that wrote them (a node line whose
// first nine bytes hold "Zone," writes a zone row and a node row; a region none), and
// each way of ending told in one line on standard error, with no wait and no prompt. A
// line standard output does not take ends the run like any failure; once the page is
// in place, its line says so.
TEST(RunSequenceTest, WithALogEachEndIsOneLineWithoutAWait) {
  const std::string nodelist =
      ";A first\r\n;S no "
      "row\r\nZone,2,a,b,c,d,9600\r\nRegion,24,a,b,c,d,9600\r\n,1,Zone,b,c,d,9600,CM\r\n"
      "Host,201,a,b,c,d,9600\r\n,3,a,b,c,d,9600\r\n,4,a,b,c,d,9600\r\n;A a\r\n;A b\r\n;A last\r\n";
  const std::string title = "Processing Net Nodelist File...\n";
  const std::string summary =
      "lists/nodelist.233 -> page.html: 2 zone, 1 host, 3 node and 4 comment rows\n";
  struct Case {
    const char* what;
    int pending_break;
    bool no_memory;
    int taken;  // lines standard output takes before it fails with `error`
    int error;
    int status;
    std::string out;
    std::string err;
    bool published;
  };
  const Case cases[] = {
      {"complete", 0, false, 3, 0, 0, title + summary + "Processing Completed!\n", "", true},
      {"Ctrl+C", SIGINT, false, 3, 0, 128 + SIGINT, "",
       "tabulon: stopped by SIGINT; the page was not replaced\n", false},
      {"out of memory", 0, true, 3, 0, 7, "", "tabulon: tabulon.cfg: Out of memory (error 7)\n",
       false},
      {"a full disk under the title", 0, false, 0, ENOSPC, 61, "",
       "tabulon: (standard output): Disk full (error 61): No space left on device\n", false},
      {"a reader gone before the summary", 0, false, 1, EPIPE, 75, title,
       "tabulon: (standard output): Path/File access error (error 75): Broken pipe; the page was "
       "published\n",
       true},
      {"an error of the device at the end", 0, false, 2, EIO, 57, title + summary,
       "tabulon: (standard output): Device I/O error (error 57): Input/output error; the page was "
       "published\n",
       true},
  };
  for (const Case& c : cases) {
    NoMemoryFileSystem failing;
    MemoryFileSystem working;
    MemoryFileSystem& files = c.no_memory ? failing.memory : working;
    files.AddFile("tabulon.cfg", "Net\r\nlists/nodelist\r\n page.html\r\n");
    files.AddFile("header.txt", "<html>\r\n");
    files.AddFile("footer.txt", "</html>\r\n");
    files.AddDirectory("lists");
    files.AddFile("lists/nodelist.233", nodelist);
    FakePlatform fake(c.no_memory ? static_cast<FileSystem&>(failing) : working);
    fake.breaks.Record(c.pending_break);
    fake.keyboard.prompt_after_break = true;
    FailingLog log(c.taken, c.error);
    LogProgress progress(log);
    EXPECT_EQ(RunConversion(fake.platform, progress, "tabulon.cfg"), c.status) << c.what;
    EXPECT_EQ(log.out, c.out) << c.what;
    EXPECT_EQ(log.err, c.err) << c.what;
    EXPECT_EQ(files.Contents("page.html").has_value(), c.published) << c.what;
    EXPECT_TRUE(fake.keyboard.waits.empty()) << c.what;
    EXPECT_EQ(fake.keyboard.any_key_waits, 0) << c.what;
    EXPECT_EQ(files.OpenHandles(), 0) << c.what;
    EXPECT_EQ(Shown(fake.screen, 1), "") << c.what << ": the screen is left alone";
  }
}

// On the screen the failure's one line comes after the report's wait, on the row
// below the report, and the files are closed after the wait.
TEST(RunSequenceTest, OnTheScreenTheFailureLineFollowsTheWait) {
  class WatchingKeyboard : public FakeKeyboard {
   public:
    WatchingKeyboard(const MemoryScreen& screen, const MemoryFileSystem& files)
        : screen_(screen), files_(files) {}
    void WaitForKeyOrTimeout(std::chrono::seconds limit) override {
      FakeKeyboard::WaitForKeyOrTimeout(limit);
      row_after_report = Shown(screen_, 13);
      open_at_wait = files_.OpenHandles();
    }
    std::string row_after_report = "(no wait)";  // row 13, below a report from row 8
    int open_at_wait = -1;

   private:
    const MemoryScreen& screen_;
    const MemoryFileSystem& files_;
  };
  MemoryFileSystem files;
  files.AddFile("tabulon.cfg", "Net\r\nlists/nodelist\r\npage.html\r\n");
  files.AddFile("header.txt", "<html>\r\n");
  files.AddFile("footer.txt", "</html>\r\n");
  files.AddDirectory("lists");
  files.AddFile("lists/NODELIST.233", ",1,a,b,c,d,9600\r\n,2,a\r\n");
  MemoryScreen screen;
  WatchingKeyboard keyboard(screen, files);
  FixedClock clock;
  FakeBreakSignals breaks;
  Platform platform{files, keyboard, clock, breaks};
  ScreenProgress progress(screen, keyboard);
  EXPECT_EQ(RunConversion(platform, progress, "tabulon.cfg"), 6);
  EXPECT_EQ(keyboard.row_after_report, "") << "nothing but the report before the wait";
  EXPECT_GT(keyboard.open_at_wait, 0) << "the files are still open while the report waits";
  EXPECT_EQ(Shown(screen, 8), "A Fatal error has occured!!");
  EXPECT_EQ(Shown(screen, 13), "tabulon: lists/NODELIST.233, line 2: Overflow (error 6)")
      << "the name as on disk";
  EXPECT_EQ(screen.row(), 14);
  EXPECT_EQ(screen.At(13, 1).colour, 15) << "in the report's colour";
  EXPECT_EQ(files.OpenHandles(), 0);
}

}  // namespace
}  // namespace tabulon
