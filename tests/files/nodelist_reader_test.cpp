// Finding the nodelist by its base name, forming its path from the found name, and
// reading it line by line; the page beside it is never taken for it.
#include "files/nodelist_reader.h"

#include <gtest/gtest.h>

#include "files/output_writer.h"
#include "files/session.h"
#include "session_world.h"

namespace tabulon {
namespace {

using testing::FailureOf;

class NodelistReaderTest : public ::testing::TestWithParam<testing::SessionWorldKind> {
 protected:
  void SetUp() override { world_ = GetParam().make(); }
  testing::SessionWorld& world() { return *world_; }

 private:
  std::unique_ptr<testing::SessionWorld> world_;
};

TEST_P(NodelistReaderTest, PassesOverThePageWithTheSameBaseName) {
  world().File("header.txt", "<html>\r\n");
  world().File("footer.txt", "</html>\r\n");
  world().File("nodelist.html", "<p>old page</p>\r\n");  // first in directory order
  Session& s = world().session();
  s.state.OutputPath = "nodelist.html";
  s.state.NodelistBase = "nodelist";
  CheckOutput(s);
  CopyHeader(s);  // the new page comes before the nodelist too
  world().File("nodelist.233", "Zone,1,Zone_One,X,Y,0,300\r\n,5,Node,X,Y,0,300\r\n\x1a");
  LocateNodelist(s);
  EXPECT_EQ(s.state.FoundNodelist, "NODELIST.233");
  OpenNodelist(s);
  EXPECT_EQ(s.state.NodelistPath, "nodelist.233");
  std::vector<std::string> lines;
  while (!s.list_file->AtTextEnd()) {
    ReadListLine(s);
    lines.push_back(s.state.CurrentLine);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"Zone,1,Zone_One,X,Y,0,300", ",5,Node,X,Y,0,300"}));
  s.state.OutLine = "<table>";
  AppendOutputLine(s.page, s.state.OutLine);
  s.list_file.reset();
  CopyFooter(s);
  EXPECT_EQ(world().Bytes("nodelist.html"), "<html>\r\n<table>\r\n</html>\r\n");
}

TEST_P(NodelistReaderTest, SearchAndPath) {
  world().Dir("nl");
  world().Dir("nl/nodelist.001");
  world().File("nl/NODELIST.233", "line\r\n");
  world().Dir("bare");
  world().File("bare/NodeList", "");
  world().Dir("short");
  world().File("short/nodelist.a1", "");
  world().File(" blank.358", "line\r\n");
  world().File("nodelist.100", "line\r\n");
  const struct {
    const char* base;
    int locate_error;
    const char* found;
    const char* path;
    int open_error;
  } cases[] = {
      {"nl/nodelist", 0, "NODELIST.233", "nl/nodelist.233", 0},  // directories pass, case folds
      {"NL/NodeList", 0, "NODELIST.233", "NL/NodeList.233", 0},
      {"bare/nodelist", 0, "NODELIST", "bare/nodelist.IST", 53},  // no extension
      {"short/nodelist", 0, "NODELIST.A1", "short/nodelist..A1", 53},
      {"nl/zonelist", 0, "", "nl/zonelist.", 53},  // nothing matches
      {"nodir/nodelist", 0, "", "nodir/nodelist.", 76},
      {" blank", 0, "BLANK.358", " blank.358", 0},    // blanks are part of the base
      {"node*", 0, "NODELIST.100", "node*.100", 64},  // a pattern cannot be opened
      {"", 64, "", "", 0},                            // the pattern ".*"
      {"n?/nodelist", 64, "", "", 0},
  };
  for (const auto& c : cases) {
    Session& s = world().NewSession();
    s.state.NodelistBase = c.base;
    EXPECT_EQ(FailureOf([&] { LocateNodelist(s); }), c.locate_error) << "'" << c.base << "'";
    if (c.locate_error != 0) continue;
    EXPECT_EQ(s.state.FoundNodelist, c.found) << c.base;
    EXPECT_EQ(FailureOf([&] { OpenNodelist(s); }), c.open_error) << c.base;
    EXPECT_EQ(s.state.NodelistPath, c.path);
    if (c.open_error == 0) {
      ReadListLine(s);
      EXPECT_EQ(s.state.CurrentLine, "line") << c.base;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothFileSystems, NodelistReaderTest,
                         ::testing::ValuesIn(testing::kBothSessionWorlds), testing::kWorldName);

}  // namespace
}  // namespace tabulon
