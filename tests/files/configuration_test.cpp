// The configuration's path and its three lines: what they set,
// and the error each broken configuration ends the run with.
#include "files/configuration.h"

#include <gtest/gtest.h>

#include "session_world.h"

namespace tabulon {
namespace {

using testing::FailureOf;

// Each test runs once for every kind of session world in the parameter list, with a fresh world
// from SetUp. Tests put files into the world, call Load, and then read what it set through
// state().
class LoadConfigurationTest : public ::testing::TestWithParam<testing::SessionWorldKind> {
 protected:
  void SetUp() override { world_ = GetParam().make(); }
  testing::SessionWorld& world() { return *world_; }
  // Runs the first two steps for `arguments`; the error number, 0 when none.
  int Load(std::string_view arguments) {
    // Each load gets a session of its own, so several configurations can be loaded in one test and
    // state() shows the latest.
    testing::FilesRun& run = world().NewSession();
    ReadCommandLine(run.state, arguments);
    // Only the second step runs inside FailureOf: the numbers the tests compare are those of
    // Configure, not of reading the command line.
    return FailureOf([&] { run.Configure(); });
  }
  const RunState& state() { return world().session().state; }

 private:
  std::unique_ptr<testing::SessionWorld> world_;
};

TEST_P(LoadConfigurationTest, ReadsThreeLinesAsTheyStand) {
  // The file is written as net.cfg and loaded as NET.CFG, so this load also goes through case
  // folding. The blanks around each value must survive, and the fourth line must have no effect.
  world().File("net.cfg", " Corvale Net \r\n nodes/nodelist \r\n  page.html  \r\nignored\r\n");
  ASSERT_EQ(Load("NET.CFG"), 0);
  EXPECT_EQ(state().NetworkName, " Corvale Net ");
  EXPECT_EQ(state().NodelistBase, " nodes/nodelist ");
  EXPECT_EQ(state().OutputPath, "  page.html  ");
  EXPECT_EQ(world().OpenFiles(), 0) << "the configuration file is closed again";

  world().File("cr.cfg", "Net\r\rout.html");  // CR-only ends, last line without one
  ASSERT_EQ(Load("cr.cfg"), 0);
  EXPECT_EQ(state().NodelistBase, "");
  EXPECT_EQ(state().OutputPath, "out.html");

  // LF ends, and a mix of all three.
  world().File("lf.cfg", "Lf Net\nnodes/lf\nlf.html\nignored\n");
  ASSERT_EQ(Load("lf.cfg"), 0);
  EXPECT_EQ(state().NetworkName, "Lf Net");
  EXPECT_EQ(state().NodelistBase, "nodes/lf");
  EXPECT_EQ(state().OutputPath, "lf.html");
  world().File("mixed.cfg", "Mixed\r\nnodes/mixed\nmixed.html\r");
  ASSERT_EQ(Load("mixed.cfg"), 0);
  EXPECT_EQ(state().NetworkName, "Mixed");
  EXPECT_EQ(state().NodelistBase, "nodes/mixed");
  EXPECT_EQ(state().OutputPath, "mixed.html");
  // CR LF counts as one line end but LF CR as two: the LF ends "Net", the CR ends the empty line
  // after it.
  world().File("lfcr.cfg", "Net\n\rout.html\n");  // LF CR: an empty line 2
  ASSERT_EQ(Load("lfcr.cfg"), 0);
  EXPECT_EQ(state().NodelistBase, "");
  EXPECT_EQ(state().OutputPath, "out.html");

  world().File("marker.cfg", "Net\r\nnodelist\r\nout.ht\x1aml\r\n");
  ASSERT_EQ(Load("marker.cfg"), 0);
  EXPECT_EQ(state().OutputPath, "out.ht") << "0x1A inside line 3 ends it";
}

TEST_P(LoadConfigurationTest, BrokenConfigurationsFail) {
  world().Dir("etc");
  world().File("empty.cfg", "");
  world().File("one.cfg", "Net\r\n");
  world().File("two.cfg", "Net\r\nnodelist\r\n");
  world().File("early.cfg", "Net\r\nnodelist\r\n\x1aout.html\r\n");
  world().File("lf-two.cfg", "Net\nnodelist\n");
  // One byte over the longest line allowed, which gives 5 although all three lines are there.
  world().File("long.cfg", std::string(kMaxLineLength + 1, 'n') + "\r\nnodelist\r\nout.html\r\n");
  const struct {
    const char* arguments;
    int error;
  } cases[] = {
      {"", 52},        {"   ", 53},       {"missing.cfg", 53}, {"nodir/net.cfg", 76},
      {"etc", 75},     {"net*.cfg", 64},  {"empty.cfg", 62},   {"one.cfg", 62},
      {"two.cfg", 62}, {"early.cfg", 62}, {"lf-two.cfg", 62},  {"long.cfg", 5},
  };
  // Three blanks are a file name that is not found (53), while an empty argument is no name at all
  // (52). A missing file in a folder that exists is 53, a missing folder 76.
  for (const auto& c : cases) EXPECT_EQ(Load(c.arguments), c.error) << "'" << c.arguments << "'";
  // The result is dropped because the loop has already checked it. This load only makes two.cfg
  // the latest session, so its partly filled state can be looked at.
  Load("two.cfg");
  EXPECT_EQ(state().NodelistBase, "nodelist") << "what was read before the failure stays";
  EXPECT_EQ(world().Bytes("two.cfg"), "Net\r\nnodelist\r\n")
      << "the configuration is never written";
}

TEST_P(LoadConfigurationTest, TheNameAsWrittenWinsThenItsCaseFolded) {
  world().File("Net.cfg", "written\r\nb\r\nc\r\n");
  world().File("NET.CFG", "upper\r\nb\r\nc\r\n");
  world().File("other.cfg", "folded\r\nb\r\nc\r\n");
  ASSERT_EQ(Load("Net.cfg"), 0);
  EXPECT_EQ(state().NetworkName, "written");
  // This spelling matches neither file exactly and both by folding, so either may be taken.
  ASSERT_EQ(Load("net.CFG"), 0);
  EXPECT_TRUE(state().NetworkName == "written" || state().NetworkName == "upper")
      << state().NetworkName;
  ASSERT_EQ(Load("OTHER.CFG"), 0);
  EXPECT_EQ(state().NetworkName, "folded");
}

// The configuration read is the file the command line names, byte for byte: no blank
// trimmed, no tab cut, no byte above 0x7F upper-cased.
TEST_P(LoadConfigurationTest, TheFileReadIsTheOneThePathNamesAsGiven) {
  const struct {
    const char* name;
    const char* network;
  } files[] = {
      {" my net.cfg ", "blanks kept"},
      {"my net.cfg", "blanks trimmed"},
      {"net\tx.cfg", "a tab kept"},
      {"net", "cut at the tab"},
      {"\x84gypten.cfg", "a code-page letter kept"},
      {"\x8egypten.cfg", "a code-page letter upper-cased"},
  };
  // All the files are written before the first load. Each name then has its near twin on disk, and
  // a path that was trimmed, cut or upper-cased would open the twin and show the wrong network
  // name instead of failing.
  for (const auto& file : files)
    world().File(file.name, std::string(file.network) + "\r\nb\r\nc\r\n");
  for (const auto& file : files) {
    ASSERT_EQ(Load(file.name), 0) << "'" << file.name << "'";
    EXPECT_EQ(state().NetworkName, file.network) << "'" << file.name << "'";
  }
}

INSTANTIATE_TEST_SUITE_P(BothFileSystems, LoadConfigurationTest,
                         ::testing::ValuesIn(testing::kBothSessionWorlds), testing::kWorldName);

}  // namespace
}  // namespace tabulon
