// The built program as a nightly job runs it, without a terminal: the log on standard
// output, one line per failure, break or warning on standard error, no wait; names as
// on disk and with their control bytes shown; a log that cannot be written; the forms
// of the command line; closed descriptors, limits, and signals while a read or write blocks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "support/batch_process.h"
#include "support/nodelist_checksum.h"
#include "support/temp_dir.h"
#include "support/wait_until.h"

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

// True once the run has made its new page, ".page.html." and a suffix; false when it
// has not within the patience of a run.
bool WaitForNewPage(const fs::path& directory) {
  return testing::WaitUntil([&] {
    for (const auto& entry : fs::directory_iterator(directory))
      if (entry.path().filename().string().starts_with(".page.html.")) return true;
    return false;
  });
}

// `text` with each "{dir}" made the absolute path of `dir`, as the run's current folder.
std::string InFolder(std::string text, const testing::TempDir& dir) {
  const std::string folder = fs::canonical(dir.path()).string();
  for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, folder);
  return text;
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

// Each failure: its one line on standard error, the error number as the status, and
// no wait (a waiting run would outlast Wait's patience). The file is named as found on
// disk; a failed search names its pattern; a relative path not found, the folder it
// was looked for in ("{dir}", the run's own).
TEST(BatchLog, AFailureIsOneLineNamingTheFileAndEndsAtOnce) {
  struct Case {
    const char* what;
    std::function<void(Files&, const fs::path&)> change;
    std::vector<std::string> arguments;
    int status;
    std::string err;
    std::string out;
  };
  const std::vector<std::string> standard{"tabulon.cfg"};
  const auto bad_line_4 = [](Files& f, const std::string& name) {
    f[name] = kNodelist.substr(0, kNodelist.find(",1,")) + ",1,First_BBS\r\n,2,x,y,z,p,9600\r\n";
  };
  const Case cases[] = {
      {"no argument",
       [](Files&, const fs::path&) {},
       {},
       52,
       "tabulon: (no configuration named): Bad file name or number (error 52): usage: tabulon "
       "CONFIG\n",
       ""},
      {"no configuration",
       [](Files&, const fs::path&) {},
       {"Other.Cfg"},
       53,
       "tabulon: Other.Cfg: File not found (error 53): No such file or directory; looked for in "
       "{dir}\n",
       ""},
      {"a configuration path with blanks, missing",
       [](Files&, const fs::path&) {},
       {" my net.cfg"},
       53,
       "tabulon: ' my net.cfg': File not found (error 53): No such file or directory; looked for "
       "in {dir}\n",
       ""},
      {"no header", [](Files& f, const fs::path&) { f.erase("header.txt"); }, standard, 53,
       "tabulon: header.txt: File not found (error 53): No such file or directory; looked for in "
       "{dir}\n",
       ""},
      {"no nodelist", [](Files& f, const fs::path&) { f.erase("nodelist.233"); }, standard, 53,
       "tabulon: nodelist.*: File not found (error 53): no file matches; looked for in {dir}; from "
       "tabulon.cfg, line 2\n",
       ""},
      {"no nodelist in its folder",
       [](Files& f, const fs::path& dir) {
         f.erase("nodelist.233");
         f["tabulon.cfg"] = "Corvale Net\r\nnl/nodelist\r\npage.html\r\n";
         fs::create_directory(dir / "nl");
       },
       standard, 53,
       "tabulon: nl/nodelist.*: File not found (error 53): no file matches; looked for in "
       "{dir}/nl; "
       "from tabulon.cfg, line 2\n",
       ""},
      {"a field without its comma in line 4",
       [&](Files& f, const fs::path&) { bad_line_4(f, "nodelist.233"); }, standard, 6,
       "tabulon: nodelist.233, line 4: Overflow (error 6)\n", kTitle},
      {"the same in a nodelist whose name is upper case on disk",
       [&](Files& f, const fs::path&) {
         f.erase("nodelist.233");
         bad_line_4(f, "NODELIST.233");
       },
       standard, 6, "tabulon: NODELIST.233, line 4: Overflow (error 6)\n", kTitle},
      {"no footer", [](Files& f, const fs::path&) { f.erase("footer.txt"); }, standard, 53,
       "tabulon: footer.txt: File not found (error 53): No such file or directory; looked for in "
       "{dir}\n",
       kTitle},
      {"the page a link to a device",
       [](Files&, const fs::path& dir) { fs::create_symlink("/dev/full", dir / "page.html"); },
       standard, 75,
       "tabulon: page.html: Path/File access error (error 75): a symbolic link, which the page "
       "never replaces; from tabulon.cfg, line 3\n",
       ""},
      {"control bytes in the configuration's name",
       [](Files&, const fs::path&) {},
       {"net\n\x1b[8m\x7f.cfg"},
       53,
       "tabulon: net\\x0A\\x1B[8m\\x7F.cfg: File not found (error 53): No such file or directory; "
       "looked for in {dir}\n",
       ""},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    Files files = Standard();
    c.change(files, dir.path());
    testing::WriteFiles(dir.path(), files);
    const BatchResult run = RunBatch(In(dir, c.arguments));
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.err, InFolder(c.err, dir)) << c.what;
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(Inputs(dir.path()), files) << c.what << ": the inputs untouched";
  }
}

// Names in the log's own lines are the names on disk, shown with their control bytes
// quoted, so that no name can forge a line or act on a terminal showing the log.
TEST(BatchLog, TheLogNamesFilesAsOnDiskWithControlBytesShown) {
  struct Case {
    const char* what;
    std::string network, base, page, nodelist;  // the nodelist's name on disk
    std::string title, summary;
  };
  const Case cases[] = {
      {"upper case on disk", "Corvale Net", "nodelist", "page.html", "NODELIST.233", kTitle,
       "NODELIST.233 -> page.html: "},
      {"control bytes in every name", "Net\x1b]0;x\x07", "n\tl/nodelist", "pa\x1bge.html",
       "n\tl/nodelist.233", "Processing Net\\x1B]0;x\\x07 Nodelist File...\n",
       "n\\x09l/nodelist.233 -> pa\\x1Bge.html: "},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    Files files = Standard();
    files.erase("nodelist.233");
    files["tabulon.cfg"] = c.network + "\r\n" + c.base + "\r\n" + c.page + "\r\n";
    const fs::path nodelist(c.nodelist);
    if (nodelist.has_parent_path()) fs::create_directory(dir.path() / nodelist.parent_path());
    files[c.nodelist] = kNodelist;
    testing::WriteFiles(dir.path(), files);
    const BatchResult run = RunBatch(In(dir));
    EXPECT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(run.err, "") << c.what;
    EXPECT_EQ(run.out, c.title + c.summary + "1 zone, 1 host, 2 node and 2 comment rows\n" +
                           "Processing Completed!\n")
        << c.what;
  }
}

// More than one file matching the nodelist's pattern: a warning names the count, the
// pattern and the file read as on disk, before the title; the page itself is no
// candidate. A name that would forge log lines is shown with its control bytes quoted.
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
      {"two named to forge lines",
       {"nodelist.1\nProcessing Completed!\n\x1b[8m", "nodelist.2\nProcessing Completed!\n\x1b[8m"},
       "page.html",
       2},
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
    // The file read is the newest: here the last of the list.
    for (std::size_t i = 0; i < c.nodelists.size(); ++i)
      testing::SetModified(dir / c.nodelists[i], 1'700'000'000 + static_cast<std::int64_t>(i));
    const std::string newest = c.nodelists.back();
    const BatchResult run = RunBatch(In(dir));
    std::string shown;
    for (const char byte : newest)
      shown += byte == '\n' ? "\\x0A" : byte == '\x1b' ? "\\x1B" : std::string(1, byte);
    EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1),
              c.warned == 0 ? std::string()
                            : "tabulon: warning: " + std::to_string(c.warned) +
                                  " files match nodelist.*; reading " + shown + ", the newest\n")
        << c.what;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), kTitle) << c.what;
    // The file read is the one named, and the log names it as shown.
    EXPECT_NE(run.out.find("\n" + shown + " -> " + c.page + ": "), std::string::npos)
        << c.what << ": " << run.out;
  }
}

// --help, -h and --version, wherever they stand, inform and touch nothing.
TEST(BatchLog, HelpAndVersionTouchNothing) {
  const std::pair<const char*, const char*> cases[] = {{"--help", "Usage: tabulon CONFIGFILE\n"},
                                                       {"-h", "Usage: tabulon CONFIGFILE\n"},
                                                       {"--version", "tabulon 2.0\n"}};
  for (const auto& [word, first_line] : cases)
    for (const bool first : {true, false}) {
      testing::TempDir dir;
      Files files = Standard();
      files["page.html"] = "an old page\r\n";
      testing::WriteFiles(dir.path(), files);
      const BatchResult run =
          RunBatch(In(dir, first ? std::vector<std::string>{word, "tabulon.cfg"}
                                 : std::vector<std::string>{"tabulon.cfg", word}));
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

// The other forms of the command line: what is wrong and where to read more on standard
// error, status 2, and not a file touched. One path with blanks is one path.
TEST(BatchLog, ArgumentFormsOtherThanOnePathSayWhatIsWrong) {
  const struct {
    std::vector<std::string> arguments;
    std::string first_line;
  } misuses[] = {
      {{"tabulon.cfg", "other.cfg"}, "tabulon: one configuration only (2 given)\n"},
      {{"a.cfg", "b.cfg", "c.cfg"}, "tabulon: one configuration only (3 given)\n"},
      {{"-x"}, "tabulon: unrecognized option '-x'\n"},
      {{"-"}, "tabulon: unrecognized option '-'\n"},
      {{"tabulon.cfg", "--verbose"}, "tabulon: unrecognized option '--verbose'\n"},
      {{"-\x1b[2J"}, "tabulon: unrecognized option '-\\x1B[2J'\n"},
  };
  for (const auto& [arguments, first_line] : misuses) {
    const std::string what = arguments[0] + (arguments.size() > 1 ? " " + arguments[1] : "");
    testing::TempDir dir;
    Files files = Standard();
    files["page.html"] = "an old page\r\n";
    testing::WriteFiles(dir.path(), files);
    const BatchResult run = RunBatch(In(dir, arguments));
    EXPECT_EQ(run.status, 2) << what;
    EXPECT_EQ(run.out, "") << what;
    EXPECT_EQ(run.err, first_line + "Try 'tabulon --help' for more information.\n") << what;
    files.erase("page.html");
    EXPECT_EQ(Inputs(dir.path()), files) << what;
    EXPECT_EQ(testing::ReadFile(dir / "page.html"), "an old page\r\n") << what;
  }
  testing::TempDir dir;
  Files files = Standard();
  files[" my net.cfg "] = files["tabulon.cfg"];
  testing::WriteFiles(dir.path(), files);
  const BatchResult run = RunBatch(In(dir, {" my net.cfg "}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::exists(dir / "page.html"));
}

// A log that cannot be written fails the run like any file: a full disk 61, a reader
// gone 75 (no SIGPIPE), before the page is in place, so the old page stays.
TEST(BatchLog, ALogThatCannotBeWrittenFailsTheRun) {
  struct Case {
    const char* what;
    int status;
    const char* err;
  };
  const Case cases[] = {
      {"/dev/full", 61,
       "tabulon: (standard output): Disk full (error 61): No space left on device\n"},
      {"a pipe without a reader", 75,
       "tabulon: (standard output): Path/File access error (error 75): Broken pipe\n"},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    Files files = Standard();
    files["page.html"] = "an old page\r\n";
    testing::WriteFiles(dir.path(), files);
    BatchOptions options = In(dir);
    int ends[2] = {-1, -1};
    if (c.status == 61) {
      ends[1] = open("/dev/full", O_WRONLY | O_CLOEXEC);
    } else {
      ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
      close(ends[0]);
      ends[0] = -1;
    }
    ASSERT_GE(ends[1], 0) << c.what;
    options.stdout_fd = ends[1];
    const BatchResult run = RunBatch(options);
    close(ends[1]);
    EXPECT_EQ(run.status, c.status) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
    EXPECT_EQ(testing::ReadFile(dir / "page.html"), "an old page\r\n") << c.what;
    files.erase("page.html");
    EXPECT_EQ(Inputs(dir.path()), files) << c.what << ": the new page removed";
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
       "tabulon: header.txt, line 1: Illegal function call (error 5)\n"},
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
    EXPECT_EQ(run.err, "tabulon: page.html: Disk full (error 61): No space left on device\n")
        << beyond;
    EXPECT_EQ(PageIn(dir.path()), "(no page)") << beyond;
    EXPECT_EQ(Inputs(dir.path()), Standard()) << beyond << ": the page being written is removed";
  }
}

// A break signal while the run is held in a write that does not return: its one line on
// standard error, the signal's status, no core, no input changed.
TEST(BatchLog, ABreakSignalEndsABlockedRun) {
  const std::pair<int, std::string> signals[] = {
      {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};
  for (const auto& [signal, name] : signals) {
    SCOPED_TRACE(name);
    testing::TempDir dir;
    const Files files = Standard();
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
    // The header is copied into the new page, a hidden file beside the old one's place,
    // before the title's line: once it is there and the run sleeps, the run is in that
    // write.
    ASSERT_TRUE(WaitForNewPage(dir.path()));
    ASSERT_TRUE(run.WaitUntilSleeping());
    run.Signal(signal);
    EXPECT_EQ(run.Wait(), 128 + signal);
    EXPECT_FALSE(run.dumped_core());
    EXPECT_EQ(run.Stderr(), "tabulon: stopped by " + name + "; the page was not replaced\n")
        << "the run's own end, not the signal's";
    EXPECT_EQ(Inputs(dir.path()), files);
    for (const int fd : ends) close(fd);
  }
}

// A template that is a FIFO or a device is refused at its open, before a byte is read:
// its line names it, at once, and no page is made.
TEST(BatchLog, ATemplateThatIsAFifoOrADeviceEndsAtOnceWith75) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO as header.txt" : "/dev/zero as header.txt");
    testing::TempDir dir;
    Files files = Standard();
    files.erase("header.txt");
    testing::WriteFiles(dir.path(), files);
    int writer = -1;
    if (fifo) {
      ASSERT_EQ(mkfifo((dir / "header.txt").c_str(), 0644), 0);
      writer = open((dir / "header.txt").c_str(), O_RDWR | O_CLOEXEC);  // one that never writes
      ASSERT_GE(writer, 0);
    } else {
      fs::create_symlink("/dev/zero", dir / "header.txt");
    }
    testing::BatchProcess run(In(dir));
    EXPECT_EQ(run.Wait(std::chrono::milliseconds(5000)), 75);
    EXPECT_EQ(run.Stderr(),
              "tabulon: header.txt: Path/File access error (error 75): a device or a FIFO, not a "
              "file\n");
    EXPECT_EQ(PageIn(dir.path()), "(no page)");
    EXPECT_EQ(Inputs(dir.path()), files);
    if (writer >= 0) close(writer);
  }
}

// Memory cut at every step from the least the run needs to one where the program
// cannot even be loaded: each run completes, or reports error 7; none aborts. Less
// memory only ever ends a run sooner, so the least that completes is found by halving,
// and only the limits below it are tried one step at a time.
TEST(BatchLog, OutOfMemoryAnywhereIsError7) {
  testing::TempDir dir;
  testing::WriteFiles(dir.path(), Standard());
  constexpr rlim_t kStep = 8 << 10;
  rlim_t enough = 4 << 20;
  rlim_t too_little = 0;
  BatchOptions options = In(dir);
  for (; enough <= (rlim_t{256} << 20); enough *= 2) {
    options.address_space_limit = enough;
    if (RunBatch(options).status == 0) break;
    too_little = enough;
  }
  if (enough > (rlim_t{256} << 20))
    GTEST_SKIP() << "the program does not run in 256 MiB of address space (a sanitized build)";
  int reported = 0;
  const auto status_at = [&](rlim_t limit) {
    options.address_space_limit = limit;
    const BatchResult run = RunBatch(options);
    EXPECT_FALSE(run.core) << limit;
    EXPECT_EQ(run.err.find("terminate called"), std::string::npos) << limit;
    if (run.status == 7) {
      ++reported;
      // Memory runs out while one of the run's files is being read or written.
      std::set<std::string> lines;
      for (const char* file :
           {"tabulon.cfg", "header.txt", "footer.txt", "page.html", "nodelist.*", "nodelist.233"})
        lines.insert("tabulon: " + std::string(file) + ": Out of memory (error 7)\n");
      EXPECT_EQ(lines.count(run.err), 1u) << limit << ": " << run.err;
    } else if (run.status != 0) {
      EXPECT_EQ(run.status, 127) << limit
                                 << ": only a program that cannot be loaded fails otherwise";
    }
    return run.status;
  };
  while (enough - too_little > kStep) {
    const rlim_t middle = too_little + (enough - too_little) / 2 / kStep * kStep;
    (status_at(middle) == 0 ? enough : too_little) = middle;
  }
  for (rlim_t limit = enough - kStep; limit > 0; limit -= kStep) {
    const int status = status_at(limit);
    if (status != 0 && status != 7) break;  // the loader's own limit is reached
  }
  EXPECT_GT(reported, 0) << "some limit between enough and too little memory gives error 7";
}

}  // namespace
}  // namespace tabulon
