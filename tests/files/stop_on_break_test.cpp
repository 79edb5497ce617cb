// A signal that cuts an input's read or the page's write short: a break ends the run
// there, any other signal has the call made again, and a break that came before the call
// ends the run without it.
#include "files/stop_on_break.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "files/input_file.h"
#include "files/output_page.h"
#include "support/fakes.h"
#include "support/forwarding_file_system.h"
#include "support/memory_file_system.h"
#include "support/string_source.h"

namespace tabulon {
namespace {

// How the first read or write is cut short.
enum class Cut { kBeforeAnyByte, kAfterSomeBytes };

// Answers the first read and the first write as a signal would cut them short; the
// signal is a break when `breaks` is given.
class InterruptingFileSystem : public ForwardingFileSystem {
 public:
  InterruptingFileSystem(MemoryFileSystem& memory, Cut cut, FakeBreakSignals* breaks)
      : ForwardingFileSystem(memory), cut_(cut), breaks_(breaks) {}

  int FileRead(File& file, char* buffer, std::size_t size, std::size_t& got) override {
    ++reads;
    if (reads > 1) return file.Read(buffer, size, got);
    Interrupt();
    got = 0;
    return EINTR;
  }
  int FileWrite(File& file, std::string_view bytes, std::size_t& written) override {
    ++writes;
    if (writes > 1) return file.Write(bytes, written);
    Interrupt();
    if (cut_ == Cut::kBeforeAnyByte) {
      written = 0;
      return EINTR;
    }
    return file.Write(bytes.substr(0, bytes.size() / 2), written);
  }

  int reads = 0;
  int writes = 0;

 private:
  void Interrupt() {
    if (breaks_ != nullptr) breaks_->Arrive(SIGTERM);
  }

  Cut cut_;
  FakeBreakSignals* breaks_;
};

// The signal of the BreakRequest `action` throws; 0 when it throws none.
int BreakOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const BreakRequest& request) {
    return request.signal();
  }
  return 0;
}

void WritePage(FileSystem& files, BreakSignals& breaks) {
  OutputPage page(files, breaks, 8);  // a buffer of one line: each line is one write
  page.Check("page.html", {});
  page.Open();
  page.Write("line 1\r\n");
  page.Write("line 2\r\n");
  page.Complete();
}

TEST(StopOnBreak, ASignalCuttingAReadOrAWriteShort) {
  struct Case {
    const char* what;
    bool write;
    Cut cut;
    bool is_break;
  };
  const Case cases[] = {
      {"a read, by another signal", false, Cut::kBeforeAnyByte, false},
      {"a read, by a break", false, Cut::kBeforeAnyByte, true},
      {"a write before any byte, by another signal", true, Cut::kBeforeAnyByte, false},
      {"a write before any byte, by a break", true, Cut::kBeforeAnyByte, true},
      {"a write after some bytes, by a break", true, Cut::kAfterSomeBytes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem memory;
    memory.AddFile("list.txt", "one\r\ntwo\r\n");
    FakeBreakSignals breaks;
    InterruptingFileSystem files(memory, c.cut, c.is_break ? &breaks : nullptr);
    std::string read;
    const int signal = BreakOf([&] {
      if (c.write) {
        WritePage(files, breaks);
      } else {
        read = testing::ReadAll(*OpenInputFile(files, breaks, "list.txt"), 4);
      }
    });
    EXPECT_EQ(signal, c.is_break ? SIGTERM : 0);
    if (c.is_break) {
      EXPECT_EQ(c.write ? files.writes : files.reads, 1) << "nothing tried after the break";
      EXPECT_EQ(memory.Names(), std::vector<std::string>{"list.txt"}) << "no page, new or old";
    } else if (c.write) {
      EXPECT_EQ(memory.Contents("page.html"), "line 1\r\nline 2\r\n");
    } else {
      EXPECT_EQ(read, "one\r\ntwo\r\n");
    }
  }
}

TEST(StopOnBreak, ABreakThatCameBeforeTheCallEndsTheRunWithoutIt) {
  MemoryFileSystem memory;
  memory.AddFile("list.txt", "one\r\n");
  InterruptingFileSystem files(memory, Cut::kBeforeAnyByte, nullptr);
  FakeBreakSignals breaks;
  const auto source = OpenInputFile(files, breaks, "list.txt");
  breaks.Record(SIGHUP);
  char buffer[4];
  EXPECT_EQ(BreakOf([&] { source->Read(buffer, sizeof buffer); }), SIGHUP);
  EXPECT_EQ(BreakOf([&] { WritePage(files, breaks); }), SIGHUP);
  EXPECT_EQ(files.reads + files.writes, 0);
}

}  // namespace
}  // namespace tabulon
