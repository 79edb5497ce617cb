// The top of the run: what ends it early becomes one report or one break, with the
// exit status a caller can tell apart from success.
#include "run/run_sequence.h"

#include <gtest/gtest.h>

#include <csignal>
#include <new>

#include "support/fake_platform.h"
#include "support/forwarding_file_system.h"

namespace tabulon {
namespace {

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
  EXPECT_EQ(RunConversion(fake.platform, "tabulon.cfg"), 7);
  EXPECT_EQ(fake.screen.RowText(2).substr(0, 15), "Error number 7 ");
  EXPECT_EQ(fake.keyboard.waits.size(), 1u);
  EXPECT_EQ(files.memory.OpenHandles(), 0);
}

TEST(RunSequenceTest, ABreakBeforeTheFirstStepTouchesNothing) {
  FakePlatform fake;
  MemoryFileSystem& files = fake.memory;
  files.AddFile("tabulon.cfg", "Net\r\nnodelist\r\npage.html\r\n");
  files.AddFile("page.html", "old\r\n");
  fake.keyboard.pending_break = SIGTERM;
  EXPECT_EQ(RunConversion(fake.platform, "tabulon.cfg"), 128 + SIGTERM);
  EXPECT_EQ(fake.screen.RowText(1).substr(0, 8), "*Break* ");
  EXPECT_EQ(files.Contents("page.html"), "old\r\n");
  EXPECT_TRUE(fake.keyboard.waits.empty()) << "a break is no failure: no report, no wait";
  EXPECT_EQ(fake.keyboard.any_key_waits, 0) << "only Ctrl+C prompts";
}

// With a log: the rows counted by the kind of line that wrote them (a node line whose
// first nine bytes hold "Zone," writes a zone row and a node row; a region none), and
// each way of ending told there, with no wait and no prompt.
TEST(RunSequenceTest, WithALogEachEndIsToldThereWithoutAWait) {
  const std::string nodelist =
      ";A first\r\n;S no "
      "row\r\nZone,2,a,b,c,d,9600\r\nRegion,24,a,b,c,d,9600\r\n,1,Zone,b,c,d,9600,CM\r\n"
      "Host,201,a,b,c,d,9600\r\n,3,a,b,c,d,9600\r\n,4,a,b,c,d,9600\r\n;A a\r\n;A b\r\n;A last\r\n";
  struct Case {
    const char* what;
    int pending_break;
    bool no_memory;
    int status;
    std::string progress;
    std::string trouble;
  };
  const Case cases[] = {
      {"complete", 0, false, 0,
       "Processing Net Nodelist File...\nlists/nodelist.233 -> page.html: 2 zone, 1 host, 3 node "
       "and 4 comment rows\n"
       "Processing Completed!\n",
       ""},
      {"Ctrl+C", SIGINT, false, 128 + SIGINT, "", "*Break*\n"},
      {"out of memory", 0, true, 7, "",
       "A Fatal error has occured!!\nError number 7\n Meaning:  \"Out of memory\"\n \n"
       "Press any key or wait for 30 seconds\nfile: tabulon.cfg\n"},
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
    fake.keyboard.pending_break = c.pending_break;
    fake.keyboard.prompt_after_break = true;
    MemoryLog log;
    fake.platform.log = &log;
    EXPECT_EQ(RunConversion(fake.platform, "tabulon.cfg"), c.status) << c.what;
    EXPECT_EQ(log.progress, c.progress) << c.what;
    EXPECT_EQ(log.trouble, c.trouble) << c.what;
    EXPECT_TRUE(fake.keyboard.waits.empty()) << c.what;
    EXPECT_EQ(fake.keyboard.any_key_waits, 0) << c.what;
    EXPECT_EQ(files.OpenHandles(), 0) << c.what;
  }
}

}  // namespace
}  // namespace tabulon
