// The console when standard output is a file or a pipe: the texts' bytes unchanged,
// CR LF for each line end, the stream's own column for a text that does not fit,
// nothing for clear, colours and moves; buffered, and quiet after the reader goes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include "platform/posix_console.h"
#include "platform/posix_keyboard.h"

namespace tabulon {
namespace {

std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[65536];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(got));
  return bytes;
}

TEST(StreamConsole, TextsAndCrLfOnlyWithTheStreamsColumns) {
  const int fd = memfd_create("stream", 0);
  {
    const auto console = MakeStreamConsole(fd);
    console->Clear();
    console->SetColour(11);
    console->WriteLine("Processing Net \x1b[31m\x07\b\r Nodelist File...");
    console->WriteLine("");
    console->Move(3, 1);
    console->WriteLine("Found Zone : ");
    console->Move(3, 15);  // the stream stays at its column 1
    console->WriteLine("2:");
    console->Write(std::string(70, 'a'));
    console->Write(std::string(10, 'b'));  // 71 to 80: fits
    console->Write("c");                     // the stream is past column 80: a new line first
    console->Write(std::string(100, 'd'));   // does not fit after "c": a new line first
    console->Write("e");
    console->WriteLine("");
    console->Write(std::string(120, 'f'));  // from column 1 it never starts a new line
    console->WriteLine("");
    EXPECT_EQ(ReadAll(fd), "") << "small output waits in the buffer";
    console->Flush();
    EXPECT_EQ(ReadAll(fd),
              "Processing Net \x1b[31m\x07\b\r Nodelist File...\r\n\r\nFound Zone : \r\n2:\r\n" + std::string(70, 'a') +
                  std::string(10, 'b') + "\r\nc\r\n" + std::string(100, 'd') + "\r\ne\r\n" + std::string(120, 'f') +
                  "\r\n");
  }
  close(fd);
}

TEST(StreamConsole, WritesLargeOutputInBlocksAndTheRestAtTheEnd) {
  const int fd = memfd_create("stream", 0);
  const std::string line(78, 'x');
  std::size_t written = 0;
  {
    const auto console = MakeStreamConsole(fd);
    for (int i = 0; i < 2000; ++i) console->WriteLine(line);  // 160,000 bytes
    written = ReadAll(fd).size();
    EXPECT_GE(written, 64u * 1024) << "full blocks go out as they fill";
    EXPECT_LT(written, 2000u * 80) << "the last part stays until the end";
  }
  EXPECT_EQ(ReadAll(fd).size(), 2000u * 80) << "the rest is written when the console ends";
  close(fd);
}

TEST(StreamConsole, ClosedPipeRecordsABreakWithSigpipeAndDropsTheRest) {
  // In a child: the pending break is process-wide and stays once recorded.
  EXPECT_EXIT(
      {
        int ends[2];
        if (pipe(ends) != 0) _exit(2);
        close(ends[0]);
        const auto console = MakeStreamConsole(ends[1]);
        console->WriteLine("Found Node : 1:2\\3");
        console->Flush();  // EPIPE here; SIGPIPE is ignored, so the process lives on
        const bool recorded = PendingSignal() == SIGPIPE;
        console->WriteLine("more");
        console->Flush();
        _exit(recorded ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tabulon
