// A run's world for the per-function benchmarks: the nodelist and templates in
// memory, a page whose bytes are counted and dropped, an in-memory screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/output_writer.h"
#include "run/screen_progress.h"
#include "run/session.h"
#include "support/fake_platform.h"
#include "support/forwarding_file_system.h"
#include "support/memory_file_system.h"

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

  // The only file the run writes is its new page.
  int FileWrite(File&, std::string_view bytes, std::size_t& written) override {
    page_bytes_ += static_cast<std::int64_t>(bytes.size());
    page_writes_ += 1;
    written = bytes.size();
    return 0;
  }

 private:
  MemoryFileSystem& memory_;
  std::int64_t page_bytes_ = 0;
  std::int64_t page_writes_ = 0;
};

// Everything a Session needs, with OutputPath naming the page and its checks done.
struct BenchWorld {
  BenchWorld() : files(memory), fake(files), session(fake.platform) {
    memory.AddFile("header.txt", "<html><body>\r\n");
    session.state.OutputPath = std::string(kPageName);
    CheckOutput(session.page, kPageName, session.state.ConfigPath);
  }
  // The new page made, and the header copied into it: ready for rows.
  void CopyHeader() {
    session.page.Open();
    CopyTemplate(files, session.platform.breaks, kHeaderTemplate, session.page,
                 session.state.OutLine);
  }
  MemoryFileSystem memory;
  PageSinkFileSystem files;
  FakePlatform fake;  // the screen, keyboard and clock; its own memory is not used
  Session session;
  ScreenProgress progress{fake.screen, fake.keyboard};
};

}  // namespace tabulon::bench
