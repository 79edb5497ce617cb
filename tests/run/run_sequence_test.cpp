// The top of the run: what ends it early becomes one report or one break, with the
// exit status a caller can tell apart from success.
#include "run/run_sequence.h"

#include <gtest/gtest.h>

#include <csignal>
#include <new>

#include "platform/fakes.h"
#include "platform/memory_file_system.h"
#include "platform/memory_screen.h"

namespace tabulon {
namespace {

// A disk whose reads find no memory left for them.
class NoMemoryFileSystem : public MemoryFileSystem {
 public:
  std::size_t Read(int, char*, std::size_t) override { throw std::bad_alloc(); }
};

TEST(RunSequenceTest, RunningOutOfMemoryIsReportedAs7) {
  NoMemoryFileSystem files;
  files.AddFile("tabulon.cfg", "Net\r\nnodelist\r\npage.html\r\n");
  MemoryScreen screen;
  FakeKeyboard keyboard;
  FixedClock clock;
  Platform platform{files, screen, keyboard, clock};
  EXPECT_EQ(RunConversion(platform, "tabulon.cfg"), 7);
  EXPECT_EQ(screen.RowText(2).substr(0, 15), "Error number 7 ");
  EXPECT_EQ(keyboard.waits.size(), 1u);
  EXPECT_EQ(files.OpenHandles(), 0);
}

TEST(RunSequenceTest, ABreakBeforeTheFirstStepTouchesNothing) {
  MemoryFileSystem files;
  files.AddFile("tabulon.cfg", "Net\r\nnodelist\r\npage.html\r\n");
  files.AddFile("page.html", "old\r\n");
  MemoryScreen screen;
  FakeKeyboard keyboard;
  keyboard.pending_break = SIGTERM;
  FixedClock clock;
  Platform platform{files, screen, keyboard, clock};
  EXPECT_EQ(RunConversion(platform, "tabulon.cfg"), 128 + SIGTERM);
  EXPECT_EQ(screen.RowText(1).substr(0, 8), "*Break* ");
  EXPECT_EQ(files.Contents("page.html"), "old\r\n");
  EXPECT_TRUE(keyboard.waits.empty()) << "a break is no failure: no report, no wait";
  EXPECT_EQ(keyboard.any_key_waits, 0) << "only Ctrl+C prompts";
}

}  // namespace
}  // namespace tabulon
