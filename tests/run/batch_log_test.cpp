// The built program as a nightly job runs it, without a terminal: the log on standard
// output, the report and the file at fault on standard error, no wait; --help and
// --version; closed descriptors, limits, and signals while a read or write blocks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "support/batch_process.h"
#include "support/temp_dir.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;  // name -> bytes
using testing::BatchOptions;
using testing::BatchResult;
using testing::RunBatch;

const std::string kHeader = "<html>\r\n<body>\r\n<h1>Corvale Net</h1>\r\n";
const std::string kTableHead =
    "<Table bordercolor=\"00ffff\" align=\"center\" border=\"1\">\r\n"
    "<tr><th>Node Number</th><th>BBS Name</th><th>SysOp Name</th><th>Location</th><th>Data "
    "Number</th></tr>\r\n";
const std::string kNodelist =
    ";A Corvale Net nodelist for day 233\r\n"
    "Zone,7,Corvale_Zone,Some_Place,Zed_Coord,1-555-555-0001,9600,CM\r\n"
    "Host,700,Corvale_Net,Some_City,Hal_Host,1-555-555-0700,9600,CM\r\n"
    ",1,First_BBS,Some_Town,Sys_One,1-555-555-0701,9600,CM\r\n"
    ",2,Second_BBS,Some_Town,Sys_Two,1-555-555-0702,9600,CM\r\n"
    ";A the end of the list\r\n";

constexpr const char* kTitle = "Processing Corvale Net Nodelist File...\n";

Files Standard() {
  return {{"tabulon.cfg", "Corvale Net\r\nnodelist\r\n page.html \r\n"},
          {"header.txt", kHeader},
          {"footer.txt", "</body>\r\n</html>\r\n"},
          {"nodelist.233", kNodelist}};
}

// Every regular file of the directory but the page, with its bytes.
// The page's bytes, or "(no page)" when a run left none.
std::string PageIn(const fs::path& directory) {
  return fs::exists(directory / "page.html") ? testing::ReadFile(directory / "page.html")
                                             : "(no page)";
}

Files Inputs(const fs::path& directory) {
  Files files;
  for (const auto& entry : fs::directory_iterator(directory))
    if (entry.is_regular_file() && entry.path().filename() != "page.html")
      files[entry.path().filename().string()] = testing::ReadFile(entry.path());
  return files;
}

std::string Report(int number, const std::string& meaning, const std::string& concern) {
  return "A Fatal error has occured!!\nError number " + std::to_string(number) + "\n Meaning:  \"" +
         meaning + "\"\n \nPress any key or wait for 30 seconds\n" + concern + "\n";
}

BatchOptions In(const testing::TempDir& dir, std::vector<std::string> arguments = {"tabulon.cfg"}) {
  BatchOptions options;
  options.directory = dir.path();
  options.arguments = std::move(arguments);
  return options;
}

TEST(BatchLog, ACompleteRunLogsThreeLinesToAFileOrAPipe) {
  const std::string log = std::string(kTitle) +
                          "nodelist.233 -> page.html: 1 zone, 1 host, 2 node and 2 comment rows\n"
                          "Processing Completed!\n";
  for (const bool to_pipe : {false, true}) {
    testing::TempDir dir;
    testing::WriteFiles(dir.path(), Standard());
    BatchOptions options = In(dir);
    int ends[2] = {-1, -1};
    if (to_pipe) {
      ASSERT_EQ(pipe(ends), 0);
      options.stdout_fd = ends[1];
    }
    const BatchResult run = RunBatch(options);
    std::string out = run.out;
    if (to_pipe) {
      close(ends[1]);
      out.clear();
      char buffer[4096];
      for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) out.append(buffer, got);
      close(ends[0]);
    }
    EXPECT_EQ(run.status, 0) << to_pipe;
    EXPECT_EQ(out, log) << to_pipe;
    EXPECT_EQ(run.err, "") << to_pipe;
    const std::string page = testing::ReadFile(dir / "page.html");
    EXPECT_EQ(page.substr(page.size() - 9), "</html>\r\n") << "the page is complete";
  }
}

// Each failure: the report's five lines and the file at fault on standard error, the
// error number as the status, and no wait (a waiting run would outlast Wait's patience).
TEST(BatchLog, AFailureReportsTheFileAtFaultAndEndsAtOnce) {
  struct Case {
    const char* what;
    std::function<void(Files&, const fs::path&)> change;
    std::vector<std::string> arguments;
    int status;
    const char* meaning;
    std::string concern;
    std::string out;
  };
  const std::vector<std::string> standard{"tabulon.cfg"};
  const Case cases[] = {
      {"no argument",
       [](Files&, const fs::path&) {},
       {},
       52,
       "Bad file name or number",
       "file: (none named)",
       ""},
      {"no configuration",
       [](Files&, const fs::path&) {},
       {"Other.Cfg"},
       53,
       "File not found",
       "file: Other.Cfg",
       ""},
      {"no header", [](Files& f, const fs::path&) { f.erase("header.txt"); }, standard, 53,
       "File not found", "file: header.txt", ""},
      {"no nodelist", [](Files& f, const fs::path&) { f.erase("nodelist.233"); }, standard, 53,
       "File not found", "file: nodelist.", ""},
      {"a field without its comma in line 4",
       [](Files& f, const fs::path&) {
         f["nodelist.233"] =
             kNodelist.substr(0, kNodelist.find(",1,")) + ",1,First_BBS\r\n,2,x,y,z,p,9600\r\n";
       },
       standard, 6, "Overflow", "file: nodelist.233, line 4", kTitle},
      {"no footer", [](Files& f, const fs::path&) { f.erase("footer.txt"); }, standard, 53,
       "File not found", "file: footer.txt", kTitle},
      {"the page a link to a device",
       [](Files&, const fs::path& dir) { fs::create_symlink("/dev/full", dir / "page.html"); },
       standard, 75, "Path/File access error", "file: page.html", ""},
      // An input that is no regular file is refused at its open, nothing read: a FIFO
      // would hold the run, /dev/zero would never end.
      {"a FIFO as header.txt",
       [](Files& f, const fs::path& dir) {
         f.erase("header.txt");
         ASSERT_EQ(mkfifo((dir / "header.txt").c_str(), 0644), 0);
       },
       standard, 75, "Path/File access error", "file: header.txt", ""},
      {"/dev/zero as header.txt",
       [](Files& f, const fs::path& dir) {
         f.erase("header.txt");
         fs::create_symlink("/dev/zero", dir / "header.txt");
       },
       standard, 75, "Path/File access error", "file: header.txt", ""},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    Files files = Standard();
    c.change(files, dir.path());
    testing::WriteFiles(dir.path(), files);
    const BatchResult run = RunBatch(In(dir, c.arguments));
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.err, Report(c.status, c.meaning, c.concern)) << c.what;
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(Inputs(dir.path()), files) << c.what << ": the inputs untouched";
  }
}

// More than one file matching the nodelist's pattern: a warning names the count, the
// pattern and the file read, before the title; the page itself is no candidate.
TEST(BatchLog, OtherCandidatesAreWarnedOf) {
  struct Case {
    const char* what;
    std::vector<std::string> nodelists;
    std::string page;
    int warned;  // 0: no warning
  };
  const Case cases[] = {
      {"two", {"nodelist.233", "NodeList.240"}, "page.html", 2},
      {"three", {"nodelist.233", "NodeList.240", "nodelist.247"}, "page.html", 3},
      {"one beside the page", {"nodelist.233"}, "nodelist.htm", 0},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    Files files = Standard();
    files.erase("nodelist.233");
    for (const std::string& name : c.nodelists) files[name] = kNodelist;
    files["tabulon.cfg"] = "Corvale Net\r\nnodelist\r\n" + c.page + "\r\n";
    files[c.page] = "an old page\r\n";
    testing::WriteFiles(dir.path(), files);
    fs::create_directory(dir / "nodelist.dir");  // a directory matches no search
    // The file read is the first one in directory order.
    std::string first;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (first.empty() && entry.is_regular_file() && name.rfind("nodelist.", 0) == 0 &&
          name != c.page)
        first = name;
      if (first.empty() && entry.is_regular_file() && name.rfind("NodeList.", 0) == 0) first = name;
    }
    const BatchResult run = RunBatch(In(dir));
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.err, c.warned == 0 ? std::string()
                                     : "Warning: " + std::to_string(c.warned) +
                                           " files match nodelist.*; reading " + first + "\n")
        << c.what;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), kTitle) << c.what;
    EXPECT_NE(run.out.find("\nnodelist." + first.substr(first.size() - 3) + " -> " + c.page + ": "),
              std::string::npos)
        << c.what << ": " << run.out;
  }
}

TEST(BatchLog, HelpAndVersionTouchNothing) {
  const std::pair<const char*, const char*> cases[] = {{"--help", "Usage: tabulon CONFIGFILE\n"},
                                                       {"-h", "Usage: tabulon CONFIGFILE\n"},
                                                       {"--version", "tabulon 2.0\n"}};
  for (const auto& [word, first_line] : cases) {
    testing::TempDir dir;
    Files files = Standard();
    files["page.html"] = "an old page\r\n";
    testing::WriteFiles(dir.path(), files);
    const BatchResult run = RunBatch(In(dir, {word, "tabulon.cfg"}));
    EXPECT_EQ(run.status, 0) << word;
    EXPECT_EQ(run.err, "") << word;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), first_line) << word;
    if (std::string_view(word) == "--version") {
      EXPECT_EQ(run.out, "tabulon 2.0\n");
    } else {
      for (const char* part :
           {"header.txt", "footer.txt", "Exit status", "man tabulon", "  1 ", "  2 ", "  3 "})
        EXPECT_NE(run.out.find(part), std::string::npos) << word << " tells of " << part;
    }
    EXPECT_EQ(Inputs(dir.path()), [&] {
      files.erase("page.html");
      return files;
    }()) << word;
    EXPECT_EQ(testing::ReadFile(dir / "page.html"), "an old page\r\n")
        << word << ": the old page stays";
  }
}

// Standard descriptors closed at the start: none of the run's files takes their
// numbers, so neither the log nor the report lands in the page.
TEST(BatchLog, ClosedStandardDescriptorsNeverBecomeThePage) {
  testing::TempDir reference;
  testing::WriteFiles(reference.path(), Standard());
  ASSERT_EQ(RunBatch(In(reference)).status, 0);
  const std::string page = testing::ReadFile(reference / "page.html");
  const std::string long_header = std::string(40000, 'h') + "\r\n";  // error 5 with the page open
  struct Case {
    const char* what;
    bool in, out, err;
    std::string header;
    int status;
    std::string page;
    std::string err_text;
  };
  const Case cases[] = {
      {"stdin and stdout", true, true, false, kHeader, 0, page, ""},
      {"all three", true, true, true, kHeader, 0, page, ""},
      {"stdout, then a failure", false, true, false, long_header, 5, "(no page)",
       Report(5, "Illegal function call", "file: header.txt")},
      {"stderr, then a failure", false, false, true, long_header, 5, "(no page)", ""},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    Files files = Standard();
    files["header.txt"] = c.header;
    testing::WriteFiles(dir.path(), files);
    BatchOptions options = In(dir);
    options.close_stdin = c.in;
    options.close_stdout = c.out;
    options.close_stderr = c.err;
    const BatchResult run = RunBatch(options);
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(PageIn(dir.path()), c.page) << c.what;
    EXPECT_EQ(Inputs(dir.path()), files) << c.what << ": no file left beside the inputs";
    EXPECT_EQ(run.err, c.err_text) << c.what;
  }
}

// A file-size limit where a page line ends exactly, or inside the next line: the
// write past it fails as a full disk (61), never the signal that would kill the run.
TEST(BatchLog, TheFileSizeLimitIsAFullDisk) {
  const std::string written = kHeader + kTableHead;
  for (const rlim_t beyond : {rlim_t{0}, rlim_t{10}}) {
    testing::TempDir dir;
    testing::WriteFiles(dir.path(), Standard());
    BatchOptions options = In(dir);
    options.file_size_limit = written.size() + beyond;
    const BatchResult run = RunBatch(options);
    EXPECT_EQ(run.status, 61) << beyond;
    EXPECT_FALSE(run.core) << beyond;
    EXPECT_EQ(run.err, Report(61, "Disk full", "file: page.html")) << beyond;
    EXPECT_EQ(PageIn(dir.path()), "(no page)") << beyond;
    EXPECT_EQ(Inputs(dir.path()), Standard()) << beyond << ": the page being written is removed";
  }
}

// A break signal while the run is held in a write that does not return: "*Break*" on
// standard error, the signal's status, no core, no input changed.
TEST(BatchLog, ABreakSignalEndsABlockedRun) {
  struct Case {
    const char* what;
    int signal;
  };
  const Case cases[] = {
      {"SIGTERM, stdout stalled", SIGTERM},
      {"SIGHUP, stdout stalled", SIGHUP},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    Files files = Standard();
    BatchOptions options = In(dir);
    // A pipe whose reader reads nothing, full before the run starts.
    int ends[2] = {-1, -1};
    ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
    const std::string block(65536, 'x');
    while (write(ends[1], block.data(), block.size()) > 0) {
    }
    ASSERT_EQ(fcntl(ends[1], F_SETFL, 0), 0);
    options.stdout_fd = ends[1];
    testing::WriteFiles(dir.path(), files);
    testing::BatchProcess run(options);
    // The header is copied before the title's line: the run is then in that write.
    for (int tries = 0; tries < 5000 && !fs::exists(dir / "page.html"); ++tries) usleep(2000);
    ASSERT_TRUE(run.WaitUntilSleeping()) << c.what;
    run.Signal(c.signal);
    EXPECT_EQ(run.Wait(), 128 + c.signal) << c.what;
    EXPECT_FALSE(run.dumped_core()) << c.what;
    EXPECT_EQ(run.Stderr(), "*Break*\n") << c.what << ": the run's own end, not the signal's";
    EXPECT_EQ(Inputs(dir.path()), files) << c.what;
    for (const int fd : ends) close(fd);
  }
}

// Memory cut at every step from a limit the run needs to one where the program
// cannot even be loaded: each run completes, or reports error 7; none aborts.
TEST(BatchLog, OutOfMemoryAnywhereIsError7) {
  testing::TempDir dir;
  testing::WriteFiles(dir.path(), Standard());
  rlim_t enough = 4 << 20;
  BatchOptions options = In(dir);
  for (; enough <= (rlim_t{256} << 20); enough *= 2) {
    options.address_space_limit = enough;
    if (RunBatch(options).status == 0) break;
  }
  if (enough > (rlim_t{256} << 20))
    GTEST_SKIP() << "the program does not run in 256 MiB of address space (a sanitized build)";
  int reported = 0;
  for (rlim_t limit = enough; limit > 0; limit -= 8 << 10) {
    options.address_space_limit = limit;
    const BatchResult run = RunBatch(options);
    EXPECT_FALSE(run.core) << limit;
    EXPECT_EQ(run.err.find("terminate called"), std::string::npos) << limit;
    if (run.status == 7) {
      ++reported;
      EXPECT_EQ(run.err.substr(0, 68), Report(7, "Out of memory", "").substr(0, 68)) << limit;
      continue;
    }
    if (run.status == 0) continue;
    EXPECT_EQ(run.status, 127) << limit << ": only a program that cannot be loaded fails otherwise";
    break;  // the loader's own limit is reached
  }
  EXPECT_GT(reported, 0) << "some limit between enough and too little memory gives error 7";
}

}  // namespace
}  // namespace tabulon
