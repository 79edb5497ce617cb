// The built program given an inbound folder as sysops have them: the newest candidate
// is read, archives as they arrive, and a list that is cut, damaged, empty or still
// being written ends the run with 80 and leaves the old page as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>

#include "support/batch_process.h"
#include "support/nodelist_checksum.h"
#include "support/temp_dir.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using testing::BatchOptions;
using testing::BatchResult;
using testing::RunBatch;
using testing::WithChecksum;

// RunOn puts these bytes at page.html before each run, so a page still equal to them afterwards
// was not rewritten.
const std::string kOldPage = "the page of last night\r\n";

// A list of its own week: `board` names its one node.
std::string Week(const std::string& day, const std::string& board) {
  // The board is spelled with underscores, as in a nodelist, while the tests look for it on the
  // page with spaces: This_Week_BBS is sought as "This Week BBS".
  return WithChecksum(";A Corvale Nodelist for Friday -- Day number " + day + " : 00000\r\n" +
                      "Zone,7,Corvale_Zone,Some_Place,Zed_Coord,1-555-555-0001,9600,CM\r\n"
                      "Host,700,Corvale_Net,Some_City,Hal_Host,1-555-555-0700,9600,CM\r\n"
                      ",1," +
                      board + ",Some_Town,Sys_One,1-555-555-0701,9600,CM\r\n\x1a");
}

bool Have(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}
bool HaveZip() { return Have("zip"); }

// `list` packed as `member` by `packer` ("zip -q" or "7z a -bd"), the member stored
// with the modification time `member_time` (seconds after the epoch).
std::string Packed(const std::string& list, std::int64_t member_time,
                   const std::string& packer = "zip -q",
                   const std::string& member = "NODELIST.358") {
  testing::TempDir dir;
  testing::WriteFile(dir / member, list);
  testing::SetModified(dir / member, member_time);
  const std::string command =
      "cd '" + dir.path().string() + "' && " + packer + " out.a " + member + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return testing::ReadFile(dir / "out.a");
}
std::string Zipped(const std::string& list, std::int64_t member_time = 1000) {
  return Packed(list, member_time);
}

// The DOS date and time of `seconds` after the epoch in local time, as an unpacker
// reads them back; `seconds` must be even.
std::pair<std::uint16_t, std::uint16_t> DosDateTime(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&time, &local);
  return {static_cast<std::uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 |
                                     local.tm_mday),
          static_cast<std::uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2)};
}

// An ARC archive holding `list` stored as NODELIST.358, made at `member_time`: one
// member header (0x1A, method 2, a 13-byte name, sizes, date, time, CRC) and the end mark.
std::string Arc(const std::string& list, std::int64_t member_time) {
  const auto [date, time] = DosDateTime(member_time);
  const auto put16 = [](std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>(value >> 8 & 0xff);
  };
  std::string arc("\x1a\x02NODELIST.358\0", 15);
  const auto size = static_cast<std::uint32_t>(list.size());
  put16(arc, size & 0xffff);
  put16(arc, size >> 16);
  put16(arc, date);
  put16(arc, time);
  put16(arc, 0);  // the CRC-16 of the data: not looked at
  put16(arc, size & 0xffff);
  put16(arc, size >> 16);
  return arc + list + std::string("\x1a\0", 2);
}

struct Candidate {
  std::string name;
  std::string bytes;
  std::int64_t modified;         // seconds after the epoch
  std::int64_t modified_ns = 0;  // and nanoseconds
};

struct Outcome {
  int status = -1;
  std::string page;
  std::string err;
  std::string out;
};

// A run over the inbound folder `candidates`, beside last night's page.
Outcome RunOn(const std::vector<Candidate>& candidates) {
  testing::TempDir dir;
  testing::WriteFiles(dir.path(), {{"tabulon.cfg", "Corvale Net\r\nin/nodelist\r\npage.html\r\n"},
                                   {"header.txt", "<html>\r\n"},
                                   {"footer.txt", "</html>\r\n"},
                                   {"page.html", kOldPage}});
  fs::create_directory(dir / "in");
  for (const Candidate& c : candidates) {
    testing::WriteFile(dir / "in" / c.name, c.bytes);
    testing::SetModified(dir / "in" / c.name, c.modified, c.modified_ns);
  }
  BatchOptions options;
  options.directory = dir.path();
  options.arguments = {"tabulon.cfg"};
  const testing::BatchResult run = RunBatch(options);
  return {run.status, testing::ReadFile(dir / "page.html"), run.err, run.out};
}

// An archive's list is as new as the member it holds, whenever the archive arrived:
// unpacking gives the list the member's time, and the list unpacked is then read.
TEST(WholeNodelist, TheNewestListIsRead) {
  if (!TABULON_READS_ARCHIVES)
    GTEST_SKIP() << "this build reads no archives (libarchive not found)";
  if (!HaveZip()) GTEST_SKIP() << "zip not found: no archives to put in the folder";
  const std::string last = Week("351", "Last_Week_BBS");
  const std::string unpacked = Week("358", "Unpacked_BBS");
  const std::string zipped = Zipped(Week("358", "Packed_BBS"), 2000);
  const std::int64_t even = 1'700'000'000;  // a DOS time holds even seconds only
  const struct {
    const char* what;
    std::vector<Candidate> candidates;
    const char* read;  // the board on the page
  } cases[] = {
      {"the newer of two lists",
       {{"nodelist.358", Week("358", "This_Week_BBS"), 2000}, {"nodelist.351", last, 1000}},
       "This Week BBS"},
      {"the newer, named first",
       {{"nodelist.351", last, 3000}, {"nodelist.358", Week("358", "This_Week_BBS"), 2000}},
       "Last Week BBS"},
      {"equal times: the greater name, bytewise",
       {{"NODELIST.358", Week("358", "Upper_BBS"), 1000}, {"nodelist.351", last, 1000}},
       "Last Week BBS"},
      {"times in one second are equal: the greater name",
       {{"nodelist.358", Week("358", "Later_In_The_Second_BBS"), 1000, 900'000'000},
        {"nodelist.359", Week("359", "Greater_Name_BBS"), 1000, 100'000'000}},
       "Greater Name BBS"},
      {"the archive's member newer",
       {{"NODELIST.Z58", zipped, 500}, {"NODELIST.351", last, 1000}},
       "Packed BBS"},
      {"the unpacked list newer than the member",
       {{"NODELIST.Z58", zipped, 9000}, {"NODELIST.358", unpacked, 2001}},
       "Unpacked BBS"},
      {"the list unpacked beside its archive, which arrived later",
       {{"NODELIST.Z58", zipped, 9000}, {"NODELIST.358", unpacked, 2000, 500'000'000}},
       "Unpacked BBS"},
      {"an ARC archive's list unpacked beside it",
       {{"NODELIST.A58", Arc(Week("358", "Arc_BBS"), even), even + 60},
        {"NODELIST.358", unpacked, even}},
       "Unpacked BBS"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = RunOn(c.candidates);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.page.find(std::string("<td>") + c.read + "</td>"), std::string::npos) << run.page;
  }
  if (!Have("7z")) {
    std::cout << "7z not found: the 7-Zip case is skipped\n";
    return;
  }
  const std::string seven = Packed(Week("358", "Seven_BBS"), 2000, "7z a -bd -t7z");
  for (const std::int64_t list_time : {1999, 2000, 2001}) {
    SCOPED_TRACE("a 7-Zip member of 2000, the list unpacked of " + std::to_string(list_time));
    const Outcome run =
        RunOn({{"NODELIST.Z58", seven, 9000}, {"NODELIST.358", unpacked, list_time}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.page.find(list_time < 2000 ? "<td>Seven BBS</td>" : "<td>Unpacked BBS</td>"),
              std::string::npos);
  }
}

// Each case is the only candidate in the folder, so the status comes from that list alone. The old
// page must survive every case, the one that ends with 6 as well.
TEST(WholeNodelist, WhatIsNoWholeListKeepsTheOldPageWith80) {
  const std::string good = Week("358", "This_Week_BBS");
  std::string changed = good;
  // Only the case of one letter changes. The length and the form of the entry stay right, which
  // leaves the checksum to tell.
  changed[changed.find("This_Week")] = 't';
  // This list has its checksum and its 0x1A but holds comment lines only, so it is refused for
  // having no entry.
  const std::string no_entry =
      WithChecksum(";A Corvale Nodelist -- Day number 358 : 00000\r\n;A nothing yet\r\n\x1a");
  std::string unstated = good;
  unstated.replace(unstated.find(" : "), 8, "");
  const struct {
    const char* what;
    std::string list;
    int status;
  } cases[] = {
      {"cut at a line end", good.substr(0, good.find(",1,")), 80},
      {"cut inside an entry", good.substr(0, good.find("Sys_One")), 80},
      {"cut inside an entry, no checksum stated", unstated.substr(0, unstated.find("Sys_One")), 6},
      {"one byte changed", changed, 80},
      {"comments only", no_entry, 80},
      {"nothing but its 0x1A", "\x1a", 80},
      {"empty", "", 80},
      {"a web page", "<html>\r\n<body>Not found</body>\r\n</html>\r\n", 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome run = RunOn({{"nodelist.358", c.list, 1000}});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.page, kOldPage);
    if (c.status == 80) {
      EXPECT_NE(run.err.find("Damaged nodelist"), std::string::npos) << run.err;
    }
  }
}

// An archive's member is read to its end, past data after the list's 0x1A, so that its
// own checks run: a byte changed before the 0x1A of a list that states no checksum is
// caught by the archive's CRC alone.
TEST(WholeNodelist, AnArchivesOwnChecksRunToItsMembersEnd) {
  if (!TABULON_READS_ARCHIVES)
    GTEST_SKIP() << "this build reads no archives (libarchive not found)";
  if (!HaveZip()) GTEST_SKIP() << "zip not found: no archives to put in the folder";
  // More after the 0x1A than any read of the list asks for at once.
  std::string list = Week("358", "This_Week_BBS");
  for (int i = 0; i < 20000; ++i) list += "data after the end\r\n";
  list.replace(list.find(" : "), 8, "");  // no checksum stated
  struct Packer {
    const char* command;
    std::size_t data;  // where a stored member's data begin
  };
  std::vector<Packer> packers = {{"zip -q -0", 30 + std::string("NODELIST.358").size()}};
  if (Have("7z")) packers.push_back({"7z a -bd -t7z -mx0", 32});
  for (const Packer& packer : packers) {
    SCOPED_TRACE(packer.command);
    const std::string intact = Packed(list, 2000, packer.command);
    std::string flipped = intact;
    const std::size_t at = flipped.find("This_Week_BBS");
    ASSERT_NE(at, std::string::npos) << "the member is not stored";
    ASSERT_GE(at, packer.data);
    flipped[at] = 't';
    Outcome run = RunOn({{"NODELIST.Z58", intact, 3000}});
    EXPECT_EQ(run.status, 0) << run.err;
    run = RunOn({{"NODELIST.Z58", flipped, 3000}});
    EXPECT_EQ(run.status, 80) << run.err;
    EXPECT_EQ(run.page, kOldPage);
    EXPECT_NE(run.err.find("in/NODELIST.Z58, line 4: Damaged nodelist (error 80): "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("bad CRC"), std::string::npos) << run.err;
  }
}

// A 7-Zip archive whose header lists more members than the archive library may index in
// 16 MB is refused with 80 before it is indexed, its header packed or plain; fewer
// members before the list are read.
TEST(WholeNodelist, A7ZipArchiveTooLargeToIndexIs80) {
  if (!TABULON_READS_ARCHIVES)
    GTEST_SKIP() << "this build reads no archives (libarchive not found)";
  if (!Have("7z")) GTEST_SKIP() << "7z not found: no 7-Zip archives to put in the folder";
  const struct {
    int members;  // empty, of 200-character names: some 415 bytes of header each
    const char* options;
    int status;
  } cases[] = {{100, "", 0}, {1400, "", 80}, {1400, "-mhc=off", 80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.members) + " members " + c.options);
    testing::TempDir dir;
    testing::WriteFile(dir / "NODELIST.358", Week("358", "Seven_BBS"));
    for (int i = 0; i < c.members; ++i)
      testing::WriteFile(dir / (std::to_string(100000 + i) + std::string(194, 'm')), "");
    const std::string command = "cd '" + dir.path().string() + "' && 7z a -bd -t7z " + c.options +
                                " out.a . >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const Outcome run = RunOn({{"NODELIST.7Z", testing::ReadFile(dir / "out.a"), 3000}});
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == 0) {
      EXPECT_NE(run.page.find("<td>Seven BBS</td>"), std::string::npos) << run.page;
    } else {
      EXPECT_EQ(run.page, kOldPage);
      EXPECT_NE(run.err.find("in/NODELIST.7Z: Damaged nodelist (error 80): its header lists "
                             "the members in "),
                std::string::npos)
          << run.err;
    }
  }
}

// An archive library that cannot be loaded: the loader's own reason is told, and a
// lack of memory to load it is the run's error 7, never "not installed".
TEST(WholeNodelist, ALibraryThatCannotBeLoadedSaysWhy) {
  if (!TABULON_READS_ARCHIVES)
    GTEST_SKIP() << "this build reads no archives (libarchive not found)";
  if (!HaveZip()) GTEST_SKIP() << "zip not found: no archives to put in the folder";
  const std::string zipped = Zipped(Week("358", "Packed_BBS"));
  testing::TempDir lib;
  testing::WriteFile(lib / TABULON_LIBARCHIVE_SONAME, "not a library\n");
  testing::TempDir dir;
  testing::WriteFiles(dir.path(), {{"tabulon.cfg", "Corvale Net\r\nnodelist\r\npage.html\r\n"},
                                   {"header.txt", "<html>\r\n"},
                                   {"footer.txt", "</html>\r\n"},
                                   {"nodelist.z58", zipped}});
  BatchOptions options;
  options.directory = dir.path();
  options.arguments = {"tabulon.cfg"};
  options.environment = {"LD_LIBRARY_PATH=" + lib.path().string()};
  BatchResult run = RunBatch(options);
  EXPECT_EQ(run.status, 73);
  // The loader's reason names the file it tried.
  EXPECT_NE(
      run.err.find("could not be loaded (" + (lib / TABULON_LIBARCHIVE_SONAME).string() + ": "),
      std::string::npos)
      << run.err;
  // From the least address space a plain list needs up to what the library needs.
  testing::WriteFile(dir / "nodelist.z58", Week("358", "Plain_BBS"));
  options.environment.clear();
  rlim_t limit = 4 << 20;
  for (; limit <= (rlim_t{256} << 20); limit += 1 << 20) {
    options.address_space_limit = limit;
    if (RunBatch(options).status == 0) break;
  }
  if (limit > (rlim_t{256} << 20))
    GTEST_SKIP() << "the program does not run in 256 MiB of address space (a sanitized build)";
  testing::WriteFile(dir / "nodelist.z58", zipped);
  int short_of_memory = 0;
  for (; limit <= (rlim_t{256} << 20); limit += 1 << 20) {
    options.address_space_limit = limit;
    run = RunBatch(options);
    if (run.status == 0) break;
    EXPECT_EQ(run.status, 7) << limit << ": " << run.err;
    EXPECT_EQ(run.err.find("terminate called"), std::string::npos) << limit;
    ++short_of_memory;
  }
  EXPECT_EQ(run.status, 0) << "the archive is read with memory enough";
  EXPECT_GT(short_of_memory, 0) << "no limit between a plain list's and an archive's";
}

// The run of a sysop's nightly job on the inbound folder: this week's archive, last
// week's list and a cut download of this week's list.
TEST(WholeNodelist, AnInboundFolderGivesTheArchivesListOrKeepsTheOldPage) {
  if (!TABULON_READS_ARCHIVES)
    GTEST_SKIP() << "this build reads no archives (libarchive not found)";
  if (!HaveZip()) GTEST_SKIP() << "zip not found: no archives to put in the folder";
  const std::string week = Week("358", "This_Week_BBS");
  const Candidate archive{"NODELIST.Z58", Zipped(week, 3000), 3000};
  const Candidate last{"NODELIST.351", Week("351", "Last_Week_BBS"), 1000};
  Candidate cut{"NODELIST.358", week.substr(0, week.size() - 40), 2000};
  Outcome run = RunOn({archive, last, cut});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.page.find("<td>This Week BBS</td>"), std::string::npos);
  // The log names the list published: the archive and its member.
  EXPECT_NE(run.out.find("\nin/NODELIST.Z58 (NODELIST.358) -> page.html: 1 zone, 1 host, 1 node"),
            std::string::npos)
      << run.out;
  cut.modified = 4000;
  run = RunOn({archive, last, cut});
  EXPECT_EQ(run.status, 80);
  EXPECT_EQ(run.page, kOldPage);
}

TEST(WholeNodelist, RealListsConvertWithTheirChecksumsAndFailWithOneByteChanged) {
  const fs::path folder = TABULON_SHARED_NODELISTS;
  if (!fs::is_directory(folder)) GTEST_SKIP() << "real nodelists not found at " << folder;
  int lists = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || !entry.path().filename().string().starts_with("tqwnet."))
      continue;
    ++lists;
    SCOPED_TRACE(entry.path().string());
    std::string list = testing::ReadFile(entry.path());
    // Each real list is stored as nodelist.233, a name that fits the in/nodelist of RunOn's
    // configuration.
    EXPECT_EQ(RunOn({{"nodelist.233", list, 1000}}).status, 0);
    // Flipping one bit always gives a different byte and keeps the length, so the same list must
    // now fail.
    list[list.size() / 2] ^= 0x20;
    EXPECT_EQ(RunOn({{"nodelist.233", list, 1000}}).status, 80);
  }
  // Without this, a folder with no matching list would pass with nothing checked.
  EXPECT_GT(lists, 0);
}

// The run is held at its title line (standard output a full pipe) after it opened the
// list; the list grows meanwhile, as one still being unpacked does. Its line 1 states
// no checksum, so that only the change tells.
TEST(WholeNodelist, AListGrowingDuringTheRunIsRefused) {
  testing::TempDir dir;
  std::string first_part = Week("358", "This_Week_BBS");
  // Removes " : " and the five digits, as the comment above promises.
  first_part.replace(first_part.find(" : "), 8, "");
  testing::WriteFiles(dir.path(), {{"tabulon.cfg", "Corvale Net\r\nnodelist\r\npage.html\r\n"},
                                   {"header.txt", "<html>\r\n"},
                                   {"footer.txt", "</html>\r\n"},
                                   {"page.html", kOldPage},
                                   {"nodelist.358", first_part.substr(0, first_part.size() - 1)}});
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  ::fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK);
  // On Linux a pipe usually holds 64 KiB in pages of 4096 bytes. Whole pages leave no gap at the
  // end, so even a short title line has to wait. The descriptor is non-blocking here, so the write
  // that finds the pipe full fails and ends the loop. Blocking mode is restored before the program
  // starts, because the flag belongs to the open pipe and the program shares it.
  const std::string filler(4096, 'x');
  while (::write(pipe_fds[1], filler.data(), filler.size()) > 0) {
  }
  ::fcntl(pipe_fds[1], F_SETFL, 0);
  BatchOptions options;
  options.directory = dir.path();
  options.arguments = {"tabulon.cfg"};
  options.stdout_fd = pipe_fds[1];
  testing::BatchProcess program(options);
  ::close(pipe_fds[1]);
  // The order matters: first the list is open, then the program sleeps on its full output. Only
  // after both is it certain that the list grows during the run.
  ASSERT_TRUE(program.WaitUntilHolding(dir / "nodelist.358")) << "the run never opened the list";
  ASSERT_TRUE(program.WaitUntilSleeping()) << "the run never waited on its log";
  {
    // The inner block closes the file, so the added bytes are written out before the pipe is
    // drained and the program goes on.
    std::ofstream out(dir / "nodelist.358", std::ios::binary | std::ios::app);
    out << ",2,Late_BBS,Some_Town,Sys_Two,1-555-555-0702,9600,CM\r\n\x1a";
  }
  // Reading makes room and lets the program continue. The loop ends when the last write end
  // closes, which is why the test closed its own copy after the start. Closing the read end
  // earlier could end the program with SIGPIPE instead of a status.
  std::string drained(1 << 16, '\0');
  while (::read(pipe_fds[0], drained.data(), drained.size()) > 0) {
  }
  ::close(pipe_fds[0]);
  EXPECT_EQ(program.Wait(), 80);
  EXPECT_NE(program.Stderr().find("Damaged nodelist"), std::string::npos) << program.Stderr();
  EXPECT_EQ(testing::ReadFile(dir / "page.html"), kOldPage);
}

}  // namespace
}  // namespace tabulon
