// The page's folder and the inputs of a nightly job as the built program meets them:
// the folder moved or swapped during the run, the longest page name, a read-only
// mount, and an input that is no regular file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "nightly_job/job_folder.h"
#include "support/batch_process.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using testing::HiddenEntries;
using testing::ReadFile;
using testing::TempDir;
using Names = std::vector<std::string>;

const std::string kOldPage = "<p>last night's page</p>\r\n";

// The page's folder is moved away while the run is held in its log's first line, and
// perhaps another put in its place; then the run goes on, or is stopped. Whatever it
// ends with, no hidden page is left in either folder and the one put in the old
// place stays empty; the moved folder holds the old page, or the whole new one after a
// complete run.
TEST(PageFolder, MovedOrSwappedDuringTheRunLeavesNothingBehind) {
  struct Case {
    const char* what;
    bool swap;   // an empty folder put where the page's folder was
    int signal;  // 0: the run goes on
  };
  const Case cases[] = {
      {"moved, the run goes on", false, 0},
      {"moved, then SIGTERM", false, SIGTERM},
      {"swapped, the run goes on", true, 0},
      {"swapped, then SIGTERM", true, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    testing::WriteJob(dir.path(), "web/page.html");
    fs::create_directory(dir / "web");
    testing::WriteFile(dir / "web/page.html", kOldPage);
    testing::StalledPipe out;
    testing::BatchOptions options = testing::JobIn(dir.path());
    options.stdout_fd = out.write_end();
    testing::BatchProcess run(options);
    testing::WaitUntil([&] { return !HiddenEntries(dir / "web").empty(); });
    ASSERT_EQ(HiddenEntries(dir / "web").size(), 1u) << "the run never began its page";
    ASSERT_TRUE(run.WaitUntilSleeping());
    fs::rename(dir / "web", dir / "moved");
    if (c.swap) fs::create_directory(dir / "web");
    if (c.signal != 0) run.Signal(c.signal);
    out.Drain();
    const int status = run.Wait();
    if (c.signal != 0) {
      EXPECT_EQ(status, 128 + c.signal) << run.Stderr();
    }
    EXPECT_EQ(HiddenEntries(dir / "moved"), Names());
    EXPECT_EQ(fs::exists(dir / "web"), c.swap);
    if (c.swap) {
      EXPECT_TRUE(fs::is_empty(dir / "web"));
    }
    const std::string page = ReadFile(dir / "moved/page.html");
    if (status == 0) {
      EXPECT_NE(page.find("</html>\r\n"), std::string::npos) << page;
    } else {
      EXPECT_EQ(page, kOldPage) << "status " << status;
    }
  }
}

// Every name a file may have is a page name: the hidden page's name is kept short.
TEST(PageFolder, ThePageNameMayBeAsLongAsTheFileSystemAllows) {
  for (const std::size_t length : {247u, 248u, 250u, 255u}) {
    SCOPED_TRACE(std::to_string(length) + " bytes");
    TempDir dir;
    const std::string name = std::string(length - 5, 'n') + ".html";
    testing::WriteJob(dir.path(), "web/" + name);
    fs::create_directory(dir / "web");
    const testing::BatchResult result = testing::RunBatch(testing::JobIn(dir.path()));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "web" / name));
    EXPECT_EQ(HiddenEntries(dir / "web"), Names());
  }
}

constexpr int kNotMounted = -1000;

// The job in a child with its own mount table, its page's folder a read-only tmpfs
// (holding an old page when `old_page` is set). The child sends back the status and
// the folder's names.
testing::ChildRun RunOnReadOnlyMount(const fs::path& dir, bool old_page) {
  return testing::InChild([&]() -> testing::ChildRun {
    const fs::path folder = dir / "web";
    const char* web = folder.c_str();
    if (unshare(CLONE_NEWNS) != 0 ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tabulon-test", web, "tmpfs", 0, "size=64k") != 0)
      return {kNotMounted, std::strerror(errno)};
    if (old_page) testing::WriteFile(dir / "web/page.html", kOldPage);
    if (mount("tabulon-test", web, "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") != 0)
      return {kNotMounted, std::strerror(errno)};
    const testing::BatchResult result = testing::RunBatch(testing::JobIn(dir));
    std::string names;
    for (const auto& entry : fs::directory_iterator(dir / "web"))
      names += entry.path().filename().string() + "\n";
    return {result.status, names};
  });
}

TEST(PageFolder, AReadOnlyMountIs70WithOrWithoutAnOldPageAsRoot) {
  if (!testing::AsRoot()) GTEST_SKIP() << "needs root, to mount a read-only tmpfs";
  for (const bool old_page : {false, true}) {
    SCOPED_TRACE(old_page ? "an old page" : "no old page");
    TempDir dir;
    testing::WriteJob(dir.path(), "web/page.html");
    fs::create_directory(dir / "web");
    const testing::ChildRun run = RunOnReadOnlyMount(dir.path(), old_page);
    if (run.status == kNotMounted)
      GTEST_SKIP() << "cannot mount a tmpfs here (needs mount namespaces): " << run.text;
    EXPECT_EQ(run.status, 70);
    EXPECT_EQ(run.text, old_page ? "page.html\n" : "");
  }
}

// The job in a child with its own mount table, in which a file is bound over the old
// page web/nodes.html, so that the old page cannot be removed; line 3 names
// web/Nodes.HTML. The child sends back the status, the log and the folder's names.
testing::ChildRun RunWithAPinnedCaseVariant(const fs::path& dir) {
  return testing::InChild([&]() -> testing::ChildRun {
    const fs::path variant = dir / "web/nodes.html";
    if (unshare(CLONE_NEWNS) != 0 ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount((dir / "pin").c_str(), variant.c_str(), nullptr, MS_BIND, nullptr) != 0)
      return {kNotMounted, std::strerror(errno)};
    const testing::BatchResult result = testing::RunBatch(testing::JobIn(dir));
    std::set<std::string> sorted;
    for (const auto& entry : fs::directory_iterator(dir / "web"))
      sorted.insert(entry.path().filename().string());
    std::string names;
    for (const std::string& name : sorted) names += name + "\n";
    return {result.status, result.out + "--\n" + result.err + "--\n" + names};
  });
}

// Once the new page is in place the run is complete: an old page under another case of
// the name that cannot be removed then is a warning on standard error, not a failure.
TEST(PageFolder, ACaseVariantThatCannotBeRemovedAfterTheRenameIsAWarningAsRoot) {
  if (!testing::AsRoot()) GTEST_SKIP() << "needs root, to bind a file over the old page";
  TempDir dir;
  testing::WriteJob(dir.path(), "web/Nodes.HTML");
  fs::create_directory(dir / "web");
  testing::WriteFile(dir / "web/nodes.html", kOldPage);
  testing::WriteFile(dir / "pin", kOldPage);
  const testing::ChildRun run = RunWithAPinnedCaseVariant(dir.path());
  if (run.status == kNotMounted)
    GTEST_SKIP() << "cannot bind a file here (needs mount namespaces): " << run.text;
  EXPECT_EQ(run.status, 0) << run.text;
  const std::size_t out_end = run.text.find("--\n");
  const std::size_t err_end = run.text.find("--\n", out_end + 3);
  ASSERT_NE(err_end, std::string::npos) << run.text;
  EXPECT_NE(run.text.substr(0, out_end).find("Processing Completed!"), std::string::npos)
      << run.text;
  EXPECT_NE(run.text.substr(out_end + 3, err_end - out_end - 3), "") << "a warning";
  EXPECT_EQ(run.text.substr(err_end + 3), "Nodes.HTML\nnodes.html\n");
  EXPECT_NE(testing::ReadFile(dir / "web/Nodes.HTML").find("</html>\r\n"), std::string::npos);
}

// A folder that cannot be read (EIO from getdents64, injected by strace, at the first
// read or after the first part of the listing) is a device error.
TEST(PageFolder, AFolderThatCannotBeReadIs57) {
  testing::BatchOptions probe;
  probe.directory = "/";
  probe.arguments = {"-o", "/dev/null", "/bin/true"};
  probe.program = "/usr/bin/strace";
  if (testing::RunBatch(probe).status != 0)
    GTEST_SKIP() << "strace is missing or cannot trace here; it injects the folder's error";
  for (const char* when : {"1", "2"}) {
    SCOPED_TRACE(std::string("the folder's read number ") + when);
    TempDir dir;
    testing::WriteJob(dir.path(), "page.html");
    testing::WriteFile(dir / "page.html", kOldPage);
    testing::BatchOptions options = testing::JobIn(dir.path());
    options.program = "/usr/bin/strace";
    options.arguments = {"-f",
                         "-o",
                         "/dev/null",
                         "-e",
                         "trace=getdents64",
                         "-e",
                         std::string("inject=getdents64:error=EIO:when=") + when,
                         TABULON_PROGRAM,
                         "tabulon.cfg"};
    // A sanitized build's leak check cannot run under strace; the run's status is what counts.
    const char* given = std::getenv("ASAN_OPTIONS");
    options.environment = {std::string("ASAN_OPTIONS=") + (given != nullptr ? given : "") +
                           ":detect_leaks=0"};
    const testing::BatchResult result = testing::RunBatch(options);
    EXPECT_EQ(result.status, 57) << result.err;
    EXPECT_EQ(ReadFile(dir / "page.html"), kOldPage);
    EXPECT_EQ(HiddenEntries(dir.path()), Names());
  }
}

// What stands at an input's name in place of a regular file.
enum class Kind { kFifo, kDevice, kSocket, kFolder };

// Puts a `kind` at `path`; a FIFO gets a writer that never writes, kept in `*writer`.
void MakeEntry(const fs::path& path, Kind kind, int* writer) {
  fs::remove(path);
  switch (kind) {
    case Kind::kFifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      *writer = open(path.c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(*writer, 0);
      break;
    case Kind::kDevice:  // NUL bytes without end, behind a link
      fs::create_symlink("/dev/zero", path);
      break;
    case Kind::kSocket: {
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.string().size(), sizeof address.sun_path);
      std::strcpy(address.sun_path, path.c_str());
      ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
      close(fd);
      break;
    }
    case Kind::kFolder:
      fs::create_directory(path);
      break;
  }
}

// The configuration or a template that is no regular file is refused at its open with
// 75, nothing read; a nodelist candidate that is none is passed over by the search,
// which then finds no nodelist (53). Either way the run ends at once, no page made.
TEST(PageFolder, AnInputThatIsNoRegularFileEndsTheRunAtOnce) {
  const struct {
    const char* name;
    int status;
  } inputs[] = {{"tabulon.cfg", 75}, {"header.txt", 75}, {"footer.txt", 75}, {"nodelist.233", 53}};
  const struct {
    const char* what;
    Kind kind;
  } kinds[] = {{"a FIFO", Kind::kFifo},
               {"a device", Kind::kDevice},
               {"a socket", Kind::kSocket},
               {"a folder", Kind::kFolder}};
  for (const auto& input : inputs) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(std::string(kind.what) + " as " + input.name);
      TempDir dir;
      testing::WriteJob(dir.path(), "page.html");
      testing::WriteFile(dir / "page.html", kOldPage);
      int writer = -1;
      MakeEntry(dir / input.name, kind.kind, &writer);
      testing::BatchProcess run(testing::JobIn(dir.path()));
      EXPECT_EQ(run.Wait(std::chrono::milliseconds(5000)), input.status) << run.Stderr();
      EXPECT_EQ(ReadFile(dir / "page.html"), kOldPage);
      EXPECT_EQ(HiddenEntries(dir.path()), Names());
      if (writer >= 0) close(writer);
    }
  }
}

}  // namespace
}  // namespace tabulon
