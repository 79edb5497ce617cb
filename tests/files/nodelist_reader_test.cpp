// Finding the nodelist by its base name, forming its path from the found name, and
// reading it line by line; the page beside it is never taken for it.
#include "files/nodelist_reader.h"

#include <gtest/gtest.h>

#include <filesystem>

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
  testing::FilesRun& s = world().session();
  s.state.OutputPath = "nodelist.html";
  s.state.NodelistBase = "nodelist";
  s.Check();
  s.Header();  // the new page comes before the nodelist too
  world().File("nodelist.233", "Zone,1,Zone_One,X,Y,0,300\r\n,5,Node,X,Y,0,300\r\n\x1a");
  s.Locate();
  EXPECT_EQ(s.state.NodelistPath, "nodelist.233");
  s.Open();
  std::vector<std::string> lines;
  while (!s.nodelist.file->lines().AtTextEnd()) {
    s.ReadLine();
    lines.push_back(s.state.CurrentLine);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"Zone,1,Zone_One,X,Y,0,300", ",5,Node,X,Y,0,300"}));
  s.state.OutLine = "<table>";
  AppendOutputLine(s.page, s.state.OutLine);
  s.nodelist.file.reset();
  s.Footer();
  EXPECT_EQ(world().Bytes("nodelist.html"), "<html>\r\n<table>\r\n</html>\r\n");
}

TEST_P(NodelistReaderTest, SearchAndPath) {
  world().Dir("nl");
  world().Dir("nl/nodelist.001");
  world().File("nl/NODELIST.233", "line\r\n");
  world().Dir("bare");
  world().File("bare/NodeList", "line\r\n");
  world().Dir("short");
  world().File("short/nodelist.a1", "line\r\n");
  world().File(" blank.358", "line\r\n");
  world().File("nodelist.100", "line\r\n");
  const struct {
    const char* base;
    int locate_error;
    const char* path;  // the folder as the base writes it, the name as on disk
    int open_error;
  } cases[] = {
      {"nl/nodelist", 0, "nl/NODELIST.233", 0},  // a folder is no candidate
      {"NL/NodeList", 0, "NL/NODELIST.233", 0},  // folders and names fold
      {"bare/nodelist", 0, "bare/NodeList", 0},  // no extension
      {"short/nodelist", 0, "short/nodelist.a1", 0},
      {"nl/zonelist", 0, "", 53},  // nothing matches
      {"nodir/nodelist", 0, "", 76},
      {" blank", 0, " blank.358", 0},  // blanks are part of the base
      {"node*", 0, "nodelist.100", 0},
      {"", 64, "", 0},  // the pattern ".*"
      {"n?/nodelist", 64, "", 0},
  };
  for (const auto& c : cases) {
    testing::FilesRun& s = world().NewSession();
    s.state.NodelistBase = c.base;
    EXPECT_EQ(FailureOf([&] { s.Locate(); }), c.locate_error) << "'" << c.base << "'";
    if (c.locate_error != 0) continue;
    EXPECT_EQ(s.state.NodelistPath, c.path) << c.base;
    EXPECT_EQ(FailureOf([&] { s.Open(); }), c.open_error) << c.base;
    if (c.open_error == 0) {
      s.ReadLine();
      EXPECT_EQ(s.state.CurrentLine, "line") << c.base;
    }
  }
}

// The file read is the candidate chosen, by its own name: never one rebuilt from the
// base and the last bytes of the chosen name, which named another file or none.
TEST_P(NodelistReaderTest, TheCandidateChosenIsTheFileRead) {
  struct Entry {
    std::string name;  // in the folder "in"; a name ending in "/" is a folder
    std::int64_t modified;
  };
  const struct {
    const char* what;
    std::vector<Entry> entries;
    const char* read;
  } cases[] = {
      {"a longer extension beside an old list",
       {{"nodelist.358", 1000}, {"nodelist.1358", 2000}},
       "nodelist.1358"},
      {"no extension", {{"nodelist", 1000}}, "nodelist"},
      {"names that differ in case alone, the newer lower",
       {{"NODELIST.Z58", 1000}, {"nodelist.z58", 2000}},
       "nodelist.z58"},
      {"names that differ in case alone, the newer upper",
       {{"nodelist.z58", 1000}, {"NODELIST.Z58", 2000}},
       "NODELIST.Z58"},
      {"a byte that upper-casing changes",
       {{"nodelist.\x9b"
         "58",
         1000}},
       "nodelist.\x9b"
       "58"},
      {"a newer folder of the same name in another case",
       {{"nodelist.abc", 1000}, {"nodelist.ABC/", 2000}},
       "nodelist.abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::FilesRun& s = world().NewSession();
    const std::string folder = std::string("in") + std::to_string(&c - cases) + "/";
    world().Dir(folder);
    for (const Entry& entry : c.entries) {
      if (entry.name.ends_with('/')) {
        world().Dir(folder + entry.name);
      } else {
        world().File(folder + entry.name, entry.name + "\r\n");
      }
      world().SetModified(folder + entry.name, entry.modified);
    }
    s.state.NodelistBase = folder + "nodelist";
    s.Locate();
    EXPECT_EQ(s.state.NodelistPath, folder + c.read);
    ASSERT_EQ(FailureOf([&] { s.Open(); }), 0);
    s.ReadLine();
    EXPECT_EQ(s.state.CurrentLine, c.read) << "the line of another file was read";
  }
}

// A file put under the chosen name after the search, a link planted there say, is not
// the candidate chosen and is not read.
TEST(NodelistReaderOnDisk, AFileReplacedAfterTheChoiceIsNotRead) {
  const std::unique_ptr<testing::SessionWorld> world = testing::MakePosixSessionWorld();
  world->File("nodelist.358", "Zone,1,Chosen,X,Y,0,300\r\n");
  testing::FilesRun& s = world->session();
  s.state.NodelistBase = "nodelist";
  s.Locate();
  ASSERT_EQ(s.state.NodelistPath, "nodelist.358");
  world->File("other", "Zone,1,Planted,X,Y,0,300\r\n");
  std::filesystem::rename("other", "nodelist.358");
  EXPECT_EQ(FailureOf([&] { s.Open(); }), 80);
}

INSTANTIATE_TEST_SUITE_P(BothFileSystems, NodelistReaderTest,
                         ::testing::ValuesIn(testing::kBothSessionWorlds), testing::kWorldName);

}  // namespace
}  // namespace tabulon
