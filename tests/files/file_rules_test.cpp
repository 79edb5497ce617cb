// The rules the run's names follow, above the thin file system: exact names first, else
// ASCII case folding; the error number of each refused open; the nodelist search and
// what it passes over. Each test runs on the real disk and on the in-memory tree.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "files/file_errors.h"
#include "files/file_names.h"
#include "files/input_file.h"
#include "files/nodelist_search.h"
#include "files/output_page.h"
#include "platform/posix_file_system.h"
#include "support/child_process.h"
#include "support/failure_of.h"
#include "support/fakes.h"
#include "support/file_system_world.h"
#include "support/temp_dir.h"

namespace tabulon {
namespace {

namespace fs = std::filesystem;

using testing::FailureOf;
using testing::FileSystemWorld;

// Tests build a tree through world() and call the rules on files(), the file system over that same
// tree. What one kind of file system answers, the other must answer too.
class FileRulesTest : public ::testing::TestWithParam<testing::WorldKind<FileSystemWorld>> {
 protected:
  void SetUp() override { world_ = GetParam().make(); }
  FileSystemWorld& world() { return *world_; }
  FileSystem& files() { return world_->files(); }
  FakeBreakSignals breaks_;
  // The names the search finds for `pattern`, as they are on disk.
  std::vector<std::string> Found(std::string_view pattern, const SearchSkips& skips = {}) {
    // Names keep the order in which the search gave them, so tests can compare order as well as
    // content.
    std::vector<std::string> names;
    for (const Candidate& candidate : FindCandidates(files(), pattern, skips))
      names.push_back(candidate.name);
    return names;
  }

 private:
  std::unique_ptr<FileSystemWorld> world_;
};

// Folding works in both directions: a lower-case path finds upper-case names and the reverse.
// Where two names differ only in case, the exact spelling decides, so same.txt and SAME.TXT stay
// two separate files.
TEST_P(FileRulesTest, ResolvesNamesByCaseBothWaysExactNameFirst) {
  world().Dir("Nodes");
  world().File("Nodes/NodeList.233", "nodelist");
  world().File("lower.txt", "lower");
  world().File("UPPER.TXT", "upper");
  world().File("same.txt", "small");
  world().File("SAME.TXT", "capital");
  EXPECT_EQ(world().ReadFile("nodes/nodelist.233"), "nodelist");
  EXPECT_EQ(world().ReadFile("NODES/NODELIST.233"), "nodelist");
  EXPECT_EQ(world().ReadFile("LOWER.TXT"), "lower");
  EXPECT_EQ(world().ReadFile("upper.txt"), "upper");
  EXPECT_EQ(world().ReadFile("same.txt"), "small");
  EXPECT_EQ(world().ReadFile("SAME.TXT"), "capital");
  // Two spellings of one path must give one identity, since the search passes over files by
  // identity and not by name.
  EXPECT_EQ(IdentifyFile(files(), "NODES/nodelist.233"),
            IdentifyFile(files(), "Nodes/NodeList.233"));
  EXPECT_NE(IdentifyFile(files(), "same.txt"), IdentifyFile(files(), "SAME.TXT"));
  // Only ASCII letters fold: the UTF-8 bytes of "å" never find "ä".
  world().File("nodes-\xc3\xa4.html", "a-umlaut");
  // The two names differ in a single byte, a5 against a4, both above 0x7F, so a match here would
  // mean that more than ASCII letters were folded.
  EXPECT_EQ(IdentifyFile(files(), "nodes-\xc3\xa5.html"), std::nullopt);
  EXPECT_EQ(world().ReadFile("NODES-\xc3\xa4.HTML"), "a-umlaut");
  // What matches nothing is kept as written, from there on.
  EXPECT_EQ(ResolvePath(files(), "NODES/New.Html"), "Nodes/New.Html");
  // Once nodir is not found, the rest is left alone, even though NODES by itself would fold to the
  // folder Nodes.
  EXPECT_EQ(ResolvePath(files(), "nodir/NODES"), "nodir/NODES");
  EXPECT_EQ(ResolvePath(files(), "nodes/"), "Nodes/");
  // Doubled slashes and "." parts are carried over unchanged; only the names between them take the
  // case found on disk.
  EXPECT_EQ(ResolvePath(files(), "nodes//./nodelist.233"), "Nodes//./NodeList.233");
}

struct RefusalCase {
  const char* path;
  int error;
};

TEST_P(FileRulesTest, RefusedOpensGiveTheirErrorNumbers) {
  world().Dir("sub");
  world().File("file.txt", "x");
  // 300 bytes is more than the 255 a file name may have on common file systems.
  const std::string long_name(300, 'n');
  // A wildcard is refused with 64 even in the folder part, where s*b would match the folder that
  // is there. A file used as a folder gives 76, the same as a missing folder. SUB shows that a
  // folder found by folding is refused like one named exactly.
  const RefusalCase opens[] = {
      {"", 52},
      {"node*.233", 64},
      {"s*b/file.txt", 64},
      {long_name.c_str(), 64},
      {"missing.txt", 53},
      {"sub/missing.txt", 53},
      {"nodir/file.txt", 76},
      {"file.txt/x", 76},
      {"sub", 75},
      {"SUB", 75},
  };
  for (const RefusalCase& c : opens) {
    EXPECT_EQ(FailureOf([&] { OpenInputFile(files(), breaks_, c.path); }), c.error)
        << "open '" << std::string(c.path).substr(0, 40) << "'";
  }
  // The open that succeeds is dropped at once as well, so the count of open files below must still
  // be zero.
  EXPECT_EQ(FailureOf([&] { OpenInputFile(files(), breaks_, "FILE.TXT"); }), 0);
  EXPECT_EQ(world().OpenFiles(), 0) << "a refused open leaves nothing open";
}

// The path as the run wrote it and as found on disk, each folder in its own case, with
// the system's errno and the folder it was looked for in.
TEST_P(FileRulesTest, AFailureNamesThePathAsWrittenAndAsFound) {
  world().Dir("Sub");
  std::string current;
  // The failure's note gives the full folder path, so the expected text is built from the current
  // folder of the world under test.
  ASSERT_EQ(files().CurrentFolder(current), 0);
  try {
    OpenInputFile(files(), breaks_, "SUB/missing.txt");
    // Without this line the test would pass when the open throws nothing, since the checks stand
    // in the handler.
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), 53);
    EXPECT_EQ(failure.path(), "SUB/missing.txt");
    EXPECT_EQ(failure.on_disk(), "Sub/missing.txt");
    EXPECT_EQ(failure.system_error(), ENOENT);
    EXPECT_EQ(failure.notes(), std::vector<std::string>{"looked for in " + current + "/Sub"});
    EXPECT_EQ(failure.line(), 0);
  }
}

TEST_P(FileRulesTest, SearchYieldsEveryRegularMatchInDirectoryOrder) {
  world().Dir("nl");
  world().Dir("nl/nodelist.001");
  world().File("nl/NodeList", "no extension");
  world().File("nl/nodelist.233", "");
  world().File("nl/nodelist.html", "");
  world().File("nl/other.233", "");
  world().File("nl/nodelist.233.bak", "");
  // The order of a directory is up to the file system, so the expected lists are arranged by this
  // listing and not written out in a fixed order.
  const std::vector<std::string> listing = world().Listing("nl");
  // The names of `wanted` in directory order; `skip` passed over.
  const auto in_order = [&](const std::vector<std::string>& wanted, const std::string& skip = "") {
    std::vector<std::string> names;
    for (const std::string& name : listing)
      if (name != skip && std::find(wanted.begin(), wanted.end(), name) != wanted.end())
        names.push_back(name);
    return names;
  };
  // "nodelist.*" takes in NodeList, which has no extension, but not nodelist.233.bak, nor the
  // folder nodelist.001.
  const std::vector<std::string> nodelists = {"NodeList", "nodelist.233", "nodelist.html"};
  EXPECT_EQ(Found("nl/nodelist.*"), in_order(nodelists));
  EXPECT_EQ(Found("NL/NODELIST.*"), in_order(nodelists));
  // Whichever match comes first is passed over by its identity, and the other two must follow in
  // unchanged order.
  const std::string first = in_order(nodelists).front();
  EXPECT_EQ(Found("nl/nodelist.*", {{*IdentifyFile(files(), "nl/" + first)}, ""}),
            in_order(nodelists, first));
  // Names that begin with the prefix, in any case of its ASCII letters, are passed over.
  EXPECT_EQ(Found("nl/*.233", {{}, "NODELIST."}), std::vector<std::string>{"other.233"});
  EXPECT_EQ(Found("nl/*.233"), in_order({"nodelist.233", "other.233"}));
  EXPECT_EQ(Found("nl/nodel?st.2?3"), std::vector<std::string>{"nodelist.233"});
  // A pattern with no extension finds only the name that has none: nodelist.233 is not an answer.
  EXPECT_EQ(Found("nl/nodelist"), std::vector<std::string>{"NodeList"});
  EXPECT_EQ(Found("nl/nodelist.001"), std::vector<std::string>{}) << "directories never match";
  // With nothing after the slash, the search yields all five regular files in the folder.
  EXPECT_EQ(Found("nl/"), in_order({"NodeList", "nodelist.233", "nodelist.html", "other.233",
                                    "nodelist.233.bak"}));
  EXPECT_EQ(Found("nl/zone.*"), std::vector<std::string>{});
  EXPECT_EQ(Found("missing/nodelist.*"), std::vector<std::string>{})
      << "a missing directory is no error";
  EXPECT_EQ(Found("nl/other.233/x.*"), std::vector<std::string>{});
  // These are refused outright, unlike the missing folders above, which only give an empty result:
  // two have nothing before the extension, two have a wildcard in the folder part.
  for (const char* bad : {".*", "nl/.*", "n?/nodelist.*", "*/nodelist.*"})
    EXPECT_EQ(FailureOf([&] { FindCandidates(files(), bad, {}); }), 64) << bad;
  const std::vector<Candidate> found = FindCandidates(files(), "nl/nodelist.233", {});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].stat.id, IdentifyFile(files(), "nl/nodelist.233")) << "with its stat";
}

TEST_P(FileRulesTest, EmptySearchLooksAtTheCurrentDirectory) {
  // With a directory alone in the current folder, the empty search must find nothing.
  world().Dir("only-a-directory");
  EXPECT_EQ(Found(""), std::vector<std::string>{});
  world().File("Index.html", "");
  EXPECT_EQ(Found(""), std::vector<std::string>{"Index.html"});
}

TEST_P(FileRulesTest, TheSearchPassesOverThePagesOwnTemporariesShortenedOrNot) {
  const std::string long_page(255, 'n');
  const Text short_prefix = TemporaryPrefix("nodelist.htm");
  const Text long_prefix = TemporaryPrefix(long_page);
  EXPECT_EQ(short_prefix, ".nodelist.htm.");
  // A page name of 255 bytes with a dot on each side would be 257, so the prefix is cut to 249.
  // With a suffix of six, as in abc123, the temporary has exactly 255 bytes.
  EXPECT_EQ(long_prefix.size(), 255u - 6) << "room for the unique suffix and no more";
  world().File(short_prefix + "abc123", "");
  world().File(long_prefix + "abc123", "");
  world().File(".nodelist.htm", "");  // a hidden file, but no temporary: no dot after the name
  EXPECT_EQ(Found("*.*", {{}, short_prefix}),
            (std::vector<std::string>{long_prefix + "abc123", ".nodelist.htm"}));
  // Passing over one page's temporaries must leave the other page's visible: the prefixes part at
  // their third byte, "o" against "n".
  const std::vector<std::string> passing_long = Found("*.*", {{}, long_prefix});
  EXPECT_EQ(std::count(passing_long.begin(), passing_long.end(), long_prefix + "abc123"), 0);
  EXPECT_EQ(std::count(passing_long.begin(), passing_long.end(), short_prefix + "abc123"), 1);
}

INSTANTIATE_TEST_SUITE_P(BothFileSystems, FileRulesTest,
                         ::testing::ValuesIn(testing::kBothFileSystemWorlds), testing::kWorldName);

TEST(PosixFileRulesTest, PermissionsAsAnUnprivilegedUser) {
  testing::UnprivilegedFolder dir;
  testing::WriteFile(dir / "readonly.html", "old page");
  testing::WriteFile(dir / "secret.233", "nodelist");
  fs::permissions(dir / "readonly.html",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir / "secret.233", fs::perms::owner_write);
  const std::string base = dir.path().string() + "/";
  // Runs the action in a child process as the unprivileged user. The child gives 0 when the action
  // returns, and the failure's number, such as 75, when it raises one.
  const auto as_user = [&](const std::function<void(PosixFileSystem&)>& action) {
    return dir.Run([&] {
      PosixFileSystem files;
      action(files);
      return testing::ChildRun{0, {}};
    });
  };
  // The first child also tells whether the user can be switched at all; if not, the test is
  // skipped before the checks that depend on it.
  const testing::ChildRun first = as_user([&](PosixFileSystem& files) {
    if (ResolvePath(files, base + "READONLY.HTML") != base + "readonly.html")
      Raise(Error::kFileNotFound);
  });
  if (first.status == testing::kCannotSwitchUser) GTEST_SKIP() << first.text;
  EXPECT_EQ(first.status, 0) << "a read-only page is found";
  EXPECT_EQ(as_user([&](PosixFileSystem& files) {
              FakeBreakSignals breaks;
              OutputPage page(files, breaks);
              page.Check(base + "READONLY.HTML", {});
            }).status,
            75)
      << "and known as not writable";
  EXPECT_EQ(as_user([&](PosixFileSystem& files) {
              FakeBreakSignals breaks;
              OpenInputFile(files, breaks, base + "secret.233");
            }).status,
            75);
  EXPECT_EQ(testing::ReadFile(dir / "readonly.html"), "old page");
}

TEST(PosixFileRulesTest, AShortWriteIsTakenBackAndDropsThePage) {
  testing::TempDir dir;
  const std::string page = (dir / "page.html").string();
  testing::WriteFile(page, "old\r\n");
  // A file-size limit makes the kernel write only part of the line, then none of it.
  for (const rlim_t size : {12, 8}) {
    // The limit and the ignored signal belong to a whole process, so they are set in a child and
    // end with it.
    const testing::ChildRun run = testing::InChild([&]() -> testing::ChildRun {
      // By default SIGXFSZ would kill the child at the limit. Ignored, it lets the write fail with
      // EFBIG, which the run reports as 61.
      std::signal(SIGXFSZ, SIG_IGN);
      PosixFileSystem files;
      FakeBreakSignals breaks;
      OutputPage out(files, breaks, 8);  // a buffer of one line: each line is one write
      out.Check(page, {});
      out.Open();
      out.Write("line 1\r\n");
      const rlimit limit{size, size};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return {97, "setrlimit failed"};
      const int error = FailureOf([&] { out.Write("line 2\r\n"); });
      // Completing must answer 52, the number for no open page, because the failed write has
      // already dropped it.
      if (FailureOf([&] { out.Complete(); }) != 52) return {96, "the page is still open"};
      std::string left;
      for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().starts_with(".page.html."))
          left = testing::ReadFile(entry.path());
      if (left != "line 1\r\n") return {95, "not a whole line: " + left};
      return {error, {}};
    });
    EXPECT_EQ(run.status, 61) << size << ": " << run.text;
  }
  EXPECT_EQ(testing::ReadFile(page), "old\r\n");
}

TEST(PosixFileRulesTest, SearchFollowsSymlinksToRegularFilesOnly) {
  testing::TempDir dir;
  fs::create_directory(dir / "real");
  testing::WriteFile(dir / "real" / "nodelist.233", "");
  fs::create_directory_symlink(dir / "real", dir / "nodelist.dir");
  fs::create_symlink(dir / "nowhere", dir / "nodelist.bad");
  PosixFileSystem files;
  const std::string base = dir.path().string() + "/";
  // Both links match the pattern by name, but one leads to a folder and the other to nothing, so
  // neither counts as a regular file.
  EXPECT_TRUE(FindCandidates(files, base + "nodelist.*", {}).empty());
  fs::create_symlink(dir / "real" / "nodelist.233", dir / "nodelist.lnk");
  const std::vector<Candidate> found = FindCandidates(files, base + "nodelist.*", {});
  ASSERT_EQ(found.size(), 1u);
  // The candidate carries the link's own name, not that of its target.
  EXPECT_EQ(found[0].name, "nodelist.lnk");
  // The identity to pass over is taken from the target, and the link must go with it.
  EXPECT_TRUE(FindCandidates(files, base + "nodelist.*",
                             {{*IdentifyFile(files, base + "real/nodelist.233")}, ""})
                  .empty())
      << "the link is the file it points to";
}

}  // namespace
}  // namespace tabulon
