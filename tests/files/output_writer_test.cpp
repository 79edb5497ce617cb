// The page writer: the old page replaced, lines reaching the disk one whole write at
// a time, templates copied as the reader yields them, names and the failures.
#include "files/output_writer.h"

#include <gtest/gtest.h>

#include "files/nodelist_reader.h"
#include "files/session.h"
#include "files_world.h"
#include "platform/memory_file_system.h"

namespace tabulon {
namespace {

using testing::FailureOf;

class OutputWriterTest : public ::testing::TestWithParam<testing::WorldKind> {
 protected:
  void SetUp() override { world_ = GetParam().make(); }
  testing::FilesWorld& world() { return *world_; }
  Session& session() { return world().session(); }
  void SetOutput(std::string_view output_path) { session().state.OutputPath = Text(output_path); }
  void Append(std::string_view line) {
    session().state.OutLine = Text(line);
    AppendOutputLine(session());
  }

 private:
  std::unique_ptr<testing::FilesWorld> world_;
};

TEST_P(OutputWriterTest, ReplacesTheOldPageLineByLine) {
  world().File("header.txt", "<html>\r\n<body>");
  world().File("footer.txt", "</body>\r\n");
  std::string old_page;
  for (int i = 0; i < 50; ++i) old_page += "<tr><td>an old row that must not survive</td></tr>\r\n";
  world().File("page.html", old_page);
  SetOutput("page.html");
  ResetOutput(session());
  EXPECT_EQ(world().Bytes("page.html"), std::nullopt);
  CopyHeader(session());
  EXPECT_EQ(world().Bytes("page.html"), "<html>\r\n<body>\r\n");
  EXPECT_EQ(session().state.OutLine, "<body>\r\n") << "the last template line stays in OutLine";
  Append("<table>");
  EXPECT_EQ(session().state.OutLine, "<table>\r\n");
  // Each line is on disk when the append returns.
  EXPECT_EQ(world().Bytes("page.html"), "<html>\r\n<body>\r\n<table>\r\n");
  Append("");
  Append("</table>");
  CopyFooter(session());
  EXPECT_EQ(world().Bytes("page.html"), "<html>\r\n<body>\r\n<table>\r\n\r\n</table>\r\n</body>\r\n");
  EXPECT_EQ(session().output.handle, 0);
  EXPECT_EQ(world().files().Open("header.txt", OpenMode::kRead), 1) << "no file is left open";
}

TEST_P(OutputWriterTest, ThePageKeepsTheNameAsWrittenAndReplacesOtherCases) {
  world().File("header.txt", "h\r\n");
  world().File("NODES.HTML", "old");
  const int entries = world().EntryCount();
  SetOutput("  Nodes.Html ");
  EXPECT_EQ(EffectiveOutputName(session().state.OutputPath), "Nodes.Html");
  ResetOutput(session());
  CopyHeader(session());
  EXPECT_EQ(world().Bytes("NODES.HTML"), std::nullopt);
  EXPECT_EQ(world().Bytes("Nodes.Html"), "h\r\n");
  EXPECT_EQ(world().EntryCount(), entries);
  // An existing page under another case is written in place.
  SetOutput("nodes.html");
  Append("row");
  EXPECT_EQ(world().Bytes("Nodes.Html"), "h\r\nrow\r\n");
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
      {"up to the 0x1A", "a\r\nb\x1a" "c\r\n", "a\r\nb\r\n"},
      {"0x1A first", "\x1a" "a\r\n", ""},
      {"empty", "", ""},
  };
  SetOutput("page.html");
  for (const auto& c : cases) {
    world().File("t.txt", c.bytes);
    ResetOutput(session());
    CopyTemplate(session(), "t.txt");
    EXPECT_EQ(world().Bytes("page.html"), c.page) << c.what;
  }
}

TEST_P(OutputWriterTest, AppendingStartsAtTheFirstEndMarkerOfTheLast128Bytes) {
  world().File("header.txt", "H\r\n");
  world().File("marked.html", "old\x1a" + std::string(20, 'x'));
  world().File("early.html", "old\x1a" + std::string(200, 'x'));
  SetOutput("marked.html");
  CopyHeader(session());  // no reset: a page the search would not have seen
  EXPECT_EQ(world().Bytes("marked.html"), "oldH\r\n" + std::string(18, 'x')) << "nothing is cut off";
  SetOutput("early.html");
  Append("row");
  EXPECT_EQ(world().Bytes("early.html"), "old\x1a" + std::string(200, 'x') + "row\r\n");
}

TEST_P(OutputWriterTest, FailuresLeaveThePageAsFarAsItGot) {
  world().Dir("site");
  world().File("page1.html", "keep");
  world().File("header.txt", "h\r\n");
  world().File("footer.txt", "f\r\n");
  const int entries = world().EntryCount();
  const struct {
    const char* output;
    int reset_error;
    int header_error;
  } cases[] = {
      {"site", 0, 75},             // a directory as the page
      {"SITE", 0, 75},
      {"nodir/page.html", 0, 76},  // its directory missing
      {"page*.html", 64, 0},       // never a pattern, never what merely matches it
      {"page?.html", 64, 0},
      {"", 53, 0},                 // files here: the search sees one, deleting "" fails
  };
  for (const auto& c : cases) {
    SetOutput(c.output);
    EXPECT_EQ(FailureOf([&] { ResetOutput(session()); }), c.reset_error) << "'" << c.output << "'";
    if (c.reset_error == 0) {
      EXPECT_EQ(FailureOf([&] { CopyHeader(session()); }), c.header_error) << c.output;
    }
    world().files().CloseAll();
    world().NewSession();
  }
  EXPECT_EQ(world().EntryCount(), entries) << "no file was created or deleted";
  EXPECT_EQ(world().Bytes("page1.html"), "keep");
}

TEST_P(OutputWriterTest, MissingTemplatesAndOverlongLines) {
  world().File("footer.txt", "f\r\n");
  SetOutput("page.html");
  EXPECT_EQ(FailureOf([&] { CopyHeader(session()); }), 53);
  EXPECT_EQ(world().Bytes("page.html"), "") << "the page exists, empty";
  world().files().CloseAll();
  world().NewSession();
  SetOutput("page.html");
  Append(std::string(kMaxTextLength - 2, 'x'));
  EXPECT_EQ(FailureOf([&] { Append(std::string(kMaxTextLength - 1, 'y')); }), 5);
  EXPECT_EQ(world().Bytes("page.html"), std::string(kMaxTextLength - 2, 'x') + "\r\n") << "nothing of it written";
  world().File("header.txt", std::string(kMaxLineLength, 'z') + "\r\n");
  EXPECT_EQ(FailureOf([&] { CopyHeader(session()); }), 5) << "a template line that cannot take its CR LF";
}

TEST_P(OutputWriterTest, APageNamedAfterAnInputIs55AndTheInputKept) {
  world().File("tabulon.cfg", "Net\r\nnodelist\r\ntabulon.cfg\r\n");
  world().File("header.txt", "h\r\n");
  world().File("footer.txt", "f\r\n");
  session().state.ConfigPathAsWritten = "tabulon.cfg";
  for (const char* name : {"HEADER.TXT", " footer.txt ", "Tabulon.CFG"}) {
    SetOutput(name);
    EXPECT_EQ(FailureOf([&] { ResetOutput(session()); }), 55) << name;
  }
  EXPECT_EQ(world().Bytes("header.txt"), "h\r\n");
  EXPECT_EQ(world().Bytes("footer.txt"), "f\r\n");
  EXPECT_EQ(world().Bytes("tabulon.cfg"), "Net\r\nnodelist\r\ntabulon.cfg\r\n");
}

TEST_P(OutputWriterTest, ATemplateThatIsThePageIs55AtItsOpen) {
  // No footer.txt yet: the page is created under that name, and then read as the footer.
  world().File("header.txt", "h\r\n");
  SetOutput(" FOOTER.TXT");
  ResetOutput(session());
  CopyHeader(session());
  Append("last");
  EXPECT_EQ(FailureOf([&] { CopyFooter(session()); }), 55);
  EXPECT_EQ(world().Bytes("FOOTER.TXT"), "h\r\nlast\r\n") << "the page, under its own name";
}

TEST_P(OutputWriterTest, ThePageReadAsTheNodelistIs55AtTheNextAppend) {
  world().File("header.txt", "h\r\n");
  world().File("nodes.xhtm", "");
  Session& s = session();
  s.state.OutputPath = "nodes.htm";
  s.state.NodelistBase = "nodes";
  ResetOutput(s);
  CopyHeader(s);
  LocateNodelist(s);
  ASSERT_EQ(s.state.FoundNodelist, "NODES.XHTM");
  OpenNodelist(s);  // "nodes.HTM": the page under another case
  EXPECT_EQ(FailureOf([&] { Append("<table>"); }), 55);
  EXPECT_EQ(world().Bytes("nodes.htm"), "h\r\n");
}

INSTANTIATE_TEST_SUITE_P(BothFileSystems, OutputWriterTest, ::testing::ValuesIn(testing::kBothWorlds),
                         [](const auto& info) { return std::string(info.param.name); });

// What only the in-memory tree can stage as root: a read-only page, a full disk.
TEST(OutputWriterMemoryTest, ReadOnlyPageAndFullDisk) {
  MemoryFileSystem files;
  MemoryScreen screen;
  FakeKeyboard keyboard;
  FixedClock clock;
  files.AddFile("header.txt", "h\r\n");
  files.AddFile("page.html", "old");
  files.SetReadOnly("page.html");
  Session session(Platform{files, screen, keyboard, clock});
  session.state.OutputPath = "page.html";
  EXPECT_EQ(FailureOf([&] { ResetOutput(session); }), 75);
  EXPECT_EQ(files.Contents("page.html"), "old");

  files.SetReadOnly("page.html", false);
  ResetOutput(session);
  files.SetCapacity(files.Contents("header.txt")->size() + 3 + 6);
  CopyHeader(session);
  session.state.OutLine = "row";
  AppendOutputLine(session);
  session.state.OutLine = "second";
  EXPECT_EQ(FailureOf([&] { AppendOutputLine(session); }), 61);
  EXPECT_EQ(files.Contents("page.html"), "h\r\nrow\r\n");
  EXPECT_EQ(files.OpenHandles(), 0) << "the page is closed after a full disk";
}

}  // namespace
}  // namespace tabulon
