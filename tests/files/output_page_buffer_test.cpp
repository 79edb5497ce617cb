// The page's buffer: lines gathered and written a full buffer at a time, a line across
// the buffer's end or longer than the buffer, the rest written before the page goes to
// the disk and is renamed, and a full disk at a buffer's write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/output_page.h"
#include "support/failure_of.h"
#include "support/fakes.h"
#include "support/forwarding_file_system.h"
#include "support/memory_file_system.h"

namespace tabulon {
namespace {

using testing::FailureOf;

constexpr const char* kPage = "page.html";

// Passes every call on to the tree in memory and notes the page's writes, syncs, starts
// of its writeback and renames in the order they come; `writeback_fails` makes every
// start of the writeback fail.
class NotingFileSystem : public ForwardingFileSystem {
 public:
  explicit NotingFileSystem(MemoryFileSystem& memory) : ForwardingFileSystem(memory) {}
  int FileWrite(File& file, std::string_view bytes, std::size_t& written) override {
    calls.push_back("write " + std::string(bytes));
    return ForwardingFileSystem::FileWrite(file, bytes, written);
  }
  int FileSync(File& file) override {
    calls.push_back("sync");
    return ForwardingFileSystem::FileSync(file);
  }
  int FileStartWriteback(File& file, std::int64_t offset, std::int64_t size) override {
    calls.push_back("writeback " + std::to_string(offset) + "+" + std::to_string(size));
    return writeback_fails ? EIO : ForwardingFileSystem::FileStartWriteback(file, offset, size);
  }
  int RenameAt(Folder& folder, std::string_view from, std::string_view to) override {
    calls.push_back("rename");
    return ForwardingFileSystem::RenameAt(folder, from, to);
  }

  std::vector<std::string> calls;
  bool writeback_fails = false;
};

struct BufferCase {
  const char* what;
  std::size_t buffer;
  std::vector<std::string> lines;
  std::vector<std::string> writes_before_complete;
  std::vector<std::string> writes_at_complete;
};

TEST(OutputPageBuffer, WritesFullBuffersAndTheRestAtTheEnd) {
  const BufferCase cases[] = {
      {"lines that fit", 16, {"ab\r\n", "cd\r\n"}, {}, {"write ab\r\ncd\r\n"}},
      {"a line across the buffer's end",
       8,
       {"abcde", "fghij", "k"},
       {"write abcdefgh"},
       {"write ijk"}},
      {"a line that ends the buffer exactly", 4, {"ab", "cd", "e"}, {"write abcd"}, {"write e"}},
      {"a line longer than the buffer",
       4,
       {"0123456789"},
       {"write 0123", "write 4567"},
       {"write 89"}},
      {"nothing but what ends a buffer", 3, {"abc"}, {"write abc"}, {}},
  };
  for (const BufferCase& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem memory;
    NotingFileSystem files(memory);
    FakeBreakSignals breaks;
    OutputPage page(files, breaks, c.buffer);
    page.Check(kPage, {});
    page.Open();
    std::string all;
    for (const std::string& line : c.lines) {
      page.Write(line);
      all += line;
    }
    EXPECT_EQ(files.calls, c.writes_before_complete);
    files.calls.clear();
    page.Complete();
    std::vector<std::string> expected = c.writes_at_complete;
    expected.insert(expected.end(), {"sync", "rename"});
    EXPECT_EQ(files.calls, expected) << "the rest is written before the sync and the rename";
    EXPECT_EQ(memory.Contents(kPage), all);
  }
}

TEST(OutputPageBuffer, TheBufferOfTheProgramIsWrittenWhole) {
  MemoryFileSystem memory;
  NotingFileSystem files(memory);
  FakeBreakSignals breaks;
  OutputPage page(files, breaks);
  page.Check(kPage, {});
  page.Open();
  const std::string line = std::string(98, 'r') + "\r\n";
  const std::size_t lines = 3 * kPageBufferSize / line.size() + 1;
  for (std::size_t i = 0; i < lines; ++i) page.Write(line);
  ASSERT_EQ(files.calls.size(), 3u);
  for (const std::string& call : files.calls)
    EXPECT_EQ(call.size(), std::string("write ").size() + kPageBufferSize);
  page.Complete();
  EXPECT_EQ(memory.Contents(kPage)->size(), lines * line.size());
}

// A large page is handed to the disk in steps as it is written, so that the flush has
// little left to wait for; a start of the writeback that fails is only a request that
// failed, and the page still completes (its flush would meet a real fault of the disk).
TEST(OutputPageBuffer, ALargePageGoesToTheDiskInStepsAsItIsWritten) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "every start fails" : "the starts succeed");
    MemoryFileSystem memory;
    NotingFileSystem files(memory);
    files.writeback_fails = fails;
    FakeBreakSignals breaks;
    OutputPage page(files, breaks);
    page.Check(kPage, {});
    page.Open();
    const std::string block(kPageBufferSize, 'r');
    const std::int64_t blocks = 2 * kWritebackStep / kPageBufferSize + 3;
    for (std::int64_t i = 0; i < blocks; ++i) page.Write(block);
    std::vector<std::string> writebacks;
    for (const std::string& call : files.calls)
      if (call.starts_with("writeback")) writebacks.push_back(call);
    const std::string step = std::to_string(kWritebackStep);
    EXPECT_EQ(writebacks,
              (std::vector<std::string>{"writeback 0+" + step, "writeback " + step + "+" + step}));
    page.Complete();
    EXPECT_EQ(files.calls.back(), "rename");
    EXPECT_EQ(memory.Contents(kPage)->size(), static_cast<std::size_t>(blocks) * block.size());
  }
}

TEST(OutputPageBuffer, DiscardDropsWhatTheBufferHolds) {
  MemoryFileSystem memory;
  memory.AddFile(kPage, "old");
  NotingFileSystem files(memory);
  const std::vector<std::string> before = memory.Names();
  {
    FakeBreakSignals breaks;
    OutputPage page(files, breaks, 8);
    page.Check(kPage, {});
    page.Open();
    page.Write("abcdefghij");
    page.Discard();
  }
  EXPECT_EQ(files.calls, (std::vector<std::string>{"write abcdefgh"}));
  EXPECT_EQ(memory.Names(), before);
  EXPECT_EQ(memory.Contents(kPage), "old");
}

// The disk fills at the write of the last buffer, as the page is completed: 61, the
// new page removed, the old page and the tree as they were.
TEST(OutputPageBuffer, AFullDiskAtTheBufferWriteLeavesTheTreeAsItWas) {
  for (const std::size_t buffer : {std::size_t{4}, kPageBufferSize}) {
    SCOPED_TRACE("buffer of " + std::to_string(buffer) + " bytes");
    MemoryFileSystem memory;
    memory.AddFile(kPage, "old");
    const std::vector<std::string> before = memory.Names();
    memory.SetCapacity(3 + 9);  // the old page and 9 bytes of the new one
    {
      FakeBreakSignals breaks;
      OutputPage page(memory, breaks, buffer);
      page.Check(kPage, {});
      page.Open();
      page.Write("abcdefgh");
      EXPECT_EQ(FailureOf([&] {
                  page.Write("ij");
                  page.Complete();
                }),
                61);
      EXPECT_EQ(memory.OpenHandles(), 0) << "the new page is closed after a full disk";
    }
    EXPECT_EQ(memory.Names(), before);
    EXPECT_EQ(memory.Contents(kPage), "old");
  }
}

}  // namespace
}  // namespace tabulon
