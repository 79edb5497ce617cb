// The page writer: the old page checked before anything changes, the new page made
// aside and put in place whole, templates copied as the reader yields them, names,
// permission bits and the failures, after which every file is as it was.
#include "files/output_writer.h"

#include <gtest/gtest.h>

#include "common/failure.h"
#include "session_world.h"
#include "support/files_run.h"
#include "support/memory_file_system.h"

namespace tabulon {
namespace {

using testing::FailureOf;
using testing::FilesRun;

class OutputWriterTest : public ::testing::TestWithParam<testing::SessionWorldKind> {
 protected:
  void SetUp() override { world_ = GetParam().make(); }
  testing::SessionWorld& world() { return *world_; }
  FilesRun& session() { return world().session(); }
  // A fresh run whose page is `output_path`, checked.
  FilesRun& Checked(std::string_view output_path) {
    FilesRun& s = world().NewSession();
    s.state.OutputPath = Text(output_path);
    s.Check();
    return s;
  }
  void Append(std::string_view line) {
    session().state.OutLine = Text(line);
    AppendOutputLine(session().page, session().state.OutLine);
  }

 private:
  std::unique_ptr<testing::SessionWorld> world_;
};

TEST_P(OutputWriterTest, TheOldPageStaysUntilTheNewOneIsComplete) {
  world().File("header.txt", "<html>\r\n<body>");
  world().File("footer.txt", "</body>\r\n");
  const std::string old_page = "<tr><td>an old row</td></tr>\r\n";
  world().File("page.html", old_page);
  const std::vector<std::string> before = world().Names();
  Checked("page.html");
  EXPECT_EQ(world().Names(), before) << "the checks change nothing";
  session().Header();
  EXPECT_EQ(world().NewPage("page.html"), "<html>\r\n<body>\r\n");
  EXPECT_EQ(session().state.OutLine, "<body>\r\n") << "the last template line stays in OutLine";
  Append("<table>");
  EXPECT_EQ(session().state.OutLine, "<table>\r\n");
  // Each line is in the new page when the append returns; the old page is untouched.
  EXPECT_EQ(world().NewPage("page.html"), "<html>\r\n<body>\r\n<table>\r\n");
  EXPECT_EQ(world().Bytes("page.html"), old_page);
  Append("");
  Append("</table>");
  session().Footer();
  EXPECT_EQ(world().Bytes("page.html"),
            "<html>\r\n<body>\r\n<table>\r\n\r\n</table>\r\n</body>\r\n");
  EXPECT_EQ(world().Names(), before) << "no new page is left beside the page";
  EXPECT_EQ(world().OpenFiles(), 0) << "no file is left open";
}

TEST_P(OutputWriterTest, ThePageTakesTheNameAsWrittenAndAnotherCaseGoes) {
  world().File("header.txt", "h\r\n");
  world().File("footer.txt", "");
  world().File("NODES.HTML", "old");
  world().File("other.html", "OTHER");
  world().File("OTHER.HTML", "other, in capitals");
  const int entries = world().EntryCount();
  Checked("  Nodes.Html ");
  session().Header();
  session().Footer();
  EXPECT_EQ(world().Bytes("NODES.HTML"), std::nullopt);
  EXPECT_EQ(world().Bytes("Nodes.Html"), "h\r\n");
  EXPECT_EQ(world().EntryCount(), entries);
  // Both spellings there: the exact one is the old page, the other is left alone.
  Checked("OTHER.HTML");
  session().Header();
  session().Footer();
  EXPECT_EQ(world().Bytes("OTHER.HTML"), "h\r\n");
  EXPECT_EQ(world().Bytes("other.html"), "OTHER");
  EXPECT_EQ(world().EntryCount(), entries);
}

TEST_P(OutputWriterTest, TemplatesReachThePageAsTheReaderYieldsThem) {
  using namespace std::string_literals;
  const struct {
    const char* what;
    std::string bytes;
    std::string page;
  } cases[] = {
      {"CR LF", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"CR only", "a\rb\r", "a\r\nb\r\n"},
      {"LF only", "a\nb\n", "a\r\nb\r\n"},
      {"mixed", "a\nb\r\nc\rd", "a\r\nb\r\nc\r\nd\r\n"},
      {"last line without an end", "a\r\nb", "a\r\nb\r\n"},
      {"NUL bytes vanish", "a"s + '\0' + "b\r\n", "ab\r\n"},
      {"up to the 0x1A",
       "a\r\nb\x1a"
       "c\r\n",
       "a\r\nb\r\n"},
      {"0x1A first",
       "\x1a"
       "a\r\n",
       ""},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    world().File("t.txt", c.bytes);
    FilesRun& s = Checked("page.html");
    s.page.Open();
    CopyTemplate(s.files, s.breaks, "t.txt", s.page, s.state.OutLine);
    s.page.Complete();
    EXPECT_EQ(world().Bytes("page.html"), c.page) << c.what;
  }
}

TEST_P(OutputWriterTest, RefusedPagesLeaveEveryFileAsItWas) {
  world().Dir("site");
  world().File("page1.html", "keep");
  world().File("header.txt", "h\r\n");
  world().File("footer.txt", "f\r\n");
  world().File("tabulon.cfg", "Net\r\nnodelist\r\ntabulon.cfg\r\n");
  const std::vector<std::string> before = world().Names();
  const struct {
    const char* output;
    int error;
  } cases[] = {
      {"", 52},
      {"   ", 52},
      {"site", 75},
      {"SITE", 75},
      {"site/", 75},  // a directory as the page
      {"site/.", 75},
      {"site/..", 75},
      {"site/new/", 76},
      {"nodir/page.html", 76},  // its folder missing
      {"page1.html/x", 76},
      {"page*.html", 64},
      {"page?.html", 64},  // never what merely matches it
      {"HEADER.TXT", 55},
      {" footer.txt ", 55},
      {"Tabulon.CFG", 55},  // an input
  };
  for (const auto& c : cases) {
    FilesRun& s = world().NewSession();
    s.state.ConfigPath = "tabulon.cfg";
    s.state.OutputPath = c.output;
    EXPECT_EQ(FailureOf([&] { s.Check(); }), c.error) << "'" << c.output << "'";
  }
  world().NewSession();
  EXPECT_EQ(world().Names(), before) << "no file was created, changed or deleted";
  EXPECT_EQ(world().Bytes("header.txt"), "h\r\n");
}

TEST_P(OutputWriterTest, AFailedPageIsRemovedAndTheOldOneKept) {
  world().File("page.html", "old");
  world().File("footer.txt", "f\r\n");
  const std::vector<std::string> before = world().Names();
  EXPECT_EQ(FailureOf([&] { Checked("page.html").Header(); }), 53) << "no header.txt";
  world().NewSession();  // the run that failed goes, and its new page with it
  EXPECT_EQ(world().Names(), before);

  world().File("header.txt", "h\r\n");
  Checked("page.html").Header();
  Append(std::string(kMaxTextLength - 2, 'x'));
  EXPECT_EQ(FailureOf([&] { Append(std::string(kMaxTextLength - 1, 'y')); }), 5);
  EXPECT_EQ(world().NewPage("page.html"), "h\r\n" + std::string(kMaxTextLength - 2, 'x') + "\r\n")
      << "nothing of the over-long line is written";
  world().NewSession();
  EXPECT_EQ(world().Bytes("page.html"), "old");
  EXPECT_EQ(world().Names().size(), before.size() + 1) << "only header.txt is new";
}

TEST_P(OutputWriterTest, ThePageIsNeverTakenForTheNodelist) {
  world().File("header.txt", "h\r\n");
  world().File("nodes.htm", "<p>old page</p>\r\n");
  world().File("nodes.xhtm", "");
  FilesRun& s = Checked("nodes.htm");
  s.state.NodelistBase = "nodes";
  s.Header();
  s.Locate();
  ASSERT_EQ(s.state.NodelistPath, "nodes.xhtm") << "neither the old page nor the new one is found";
  // Read under its own name, never under one built from another file's extension.
  EXPECT_EQ(FailureOf([&] { s.Open(); }), 0);
  s.nodelist.file.reset();

  // The page's own path as the nodelist's: it is passed over, and nothing else matches.
  world().File("list.233", "Zone,1,Z,X,Y,0,300\r\n");
  FilesRun& same = Checked("list.233");
  same.state.NodelistBase = "list";
  same.Header();
  same.Locate();
  EXPECT_EQ(same.state.NodelistPath, "");
  EXPECT_EQ(FailureOf([&] { same.Open(); }), 53);
  world().NewSession();
  EXPECT_EQ(world().Bytes("list.233"), "Zone,1,Z,X,Y,0,300\r\n");
}

INSTANTIATE_TEST_SUITE_P(BothFileSystems, OutputWriterTest,
                         ::testing::ValuesIn(testing::kBothSessionWorlds), testing::kWorldName);

// What only the in-memory tree can stage as root: a read-only page, a full disk, and
// the permission bits the page ends with.
class OutputWriterMemoryTest : public ::testing::Test {
 protected:
  FilesRun& Run(std::string_view output_path) {
    session_ = std::make_unique<FilesRun>(files);
    session_->state.OutputPath = Text(output_path);
    return *session_;
  }
  void EndRun() { session_.reset(); }

  MemoryFileSystem files;

 private:
  std::unique_ptr<FilesRun> session_;
};

TEST_F(OutputWriterMemoryTest, AReadOnlyPageIs75AndAFullDiskLeavesTheOldPage) {
  files.AddFile("header.txt", "h\r\n");
  files.AddFile("page.html", "old");
  files.SetReadOnly("page.html");
  EXPECT_EQ(FailureOf([&] { Run("page.html").Check(); }), 75);
  EXPECT_EQ(files.Contents("page.html"), "old");

  files.SetReadOnly("page.html", false);
  files.AddFile("footer.txt", "f\r\n");
  const std::vector<std::string> before = files.Names();
  FilesRun& s = Run("page.html");
  s.Check();
  // Room for the templates, the old page and one row: the page's lines wait in its
  // buffer, and the disk is found full when the buffer is written at the end.
  files.SetCapacity(3 + 3 + 3 + 3 + 5);
  s.Header();
  s.state.OutLine = "row";
  AppendOutputLine(s.page, s.state.OutLine);
  s.state.OutLine = "second";
  AppendOutputLine(s.page, s.state.OutLine);
  try {
    s.Footer();
    ADD_FAILURE() << "the full disk is no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), 61);
    EXPECT_EQ(failure.path(), "page.html") << "the failure names the page";
  }
  EXPECT_EQ(files.OpenHandles(), 0) << "the new page is closed after a full disk";
  EndRun();
  EXPECT_EQ(files.Names(), before);
  EXPECT_EQ(files.Contents("page.html"), "old");
}

TEST_F(OutputWriterMemoryTest, ThePageKeepsTheOldPagesBitsOrTakesANewFilesBits) {
  files.AddFile("header.txt", "h\r\n");
  files.AddFile("footer.txt", "");
  files.AddFile("old.html", "old");
  files.SetMode("old.html", 0604);
  files.SetUmask(077);
  for (const char* page : {"old.html", "new.html"}) {
    FilesRun& s = Run(page);
    s.Check();
    s.Header();
    s.Footer();
    EndRun();
  }
  EXPECT_EQ(files.Permissions("old.html"), 0604u);
  EXPECT_EQ(files.Permissions("new.html"), 0600u);
}

}  // namespace
}  // namespace tabulon
