// A run's world for the per-function benchmarks: the nodelist and templates in
// memory, a page whose bytes are counted and dropped, an in-memory screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/output_writer.h"
#include "files/session.h"
#include "platform/fake_platform.h"
#include "platform/forwarding_file_system.h"
#include "platform/memory_file_system.h"
#include "run/screen_progress.h"

namespace tabulon::bench {

inline constexpr std::string_view kPageName = "page.html";

// The memory file system, except that what is written to the page is only counted:
// a run of millions of rows keeps no page in memory, like a write to /dev/null.
class PageSinkFileSystem : public ForwardingFileSystem {
 public:
  explicit PageSinkFileSystem(MemoryFileSystem& memory)
      : ForwardingFileSystem(memory), memory_(memory) {}
  MemoryFileSystem& memory() { return memory_; }
  std::int64_t page_bytes() const { return page_bytes_; }
  // The page's writes so far, one for each line.
  std::int64_t page_writes() const { return page_writes_; }

  // The only file the run makes is its new page.
  NewFile CreateUnique(std::string_view prefix) override {
    const NewFile page = memory_.CreateUnique(prefix);
    page_handle_ = page.handle;
    return page;
  }
  void Close(int handle) override {
    if (handle == page_handle_) page_handle_ = 0;
    memory_.Close(handle);
  }
  void CloseAll() override {
    page_handle_ = 0;
    memory_.CloseAll();
  }
  void Write(int handle, std::string_view bytes) override {
    if (handle != page_handle_) return memory_.Write(handle, bytes);
    page_bytes_ += static_cast<std::int64_t>(bytes.size());
    page_writes_ += 1;
  }

 private:
  MemoryFileSystem& memory_;
  int page_handle_ = 0;
  std::int64_t page_bytes_ = 0;
  std::int64_t page_writes_ = 0;
};

// Everything a Session needs, with OutputPath naming the page and its checks done.
struct BenchWorld {
  BenchWorld() : files(memory), fake(files), session(fake.platform) {
    memory.AddFile("header.txt", "<html><body>\r\n");
    session.state.OutputPath = std::string(kPageName);
    CheckOutput(session);
  }
  MemoryFileSystem memory;
  PageSinkFileSystem files;
  FakePlatform fake;  // the screen, keyboard and clock; its own memory is not used
  Session session;
  ScreenProgress progress{fake.screen, fake.keyboard};
};

}  // namespace tabulon::bench
