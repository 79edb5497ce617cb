// The search's name rule: name and extension matched apart at the last dot, ASCII
// letters folded and no other byte, with "X.*" also taking a plain "X".
#include <gtest/gtest.h>

#include "files/file_names.h"

namespace tabulon {
namespace {

TEST(WildcardTest, MatchesNameAndExtensionApart) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"NODELIST.*", "nodelist.233", true},
      {"nodelist.*", "NODELIST", true},  // no extension
      {"nodelist.*", "nodelist.", true},
      {"nodelist.*", "nodelist.233.bak", false},  // its name part is "nodelist.233"
      {"nodelist.*", "nodelists.233", false},
      {"nodelist.*", "xnodelist.233", false},
      {"*.233", "nodelist.233", true},
      {"*.233", "nodelist.2330", false},
      {"*.233", "a.b.233", true},
      {"*", "readme", true},
      {"*", "readme.txt", false},  // "*" has no extension part
      {"*.*", "readme.txt", true},
      {"*.*", "readme", true},
      {"nodel?st.2?3", "NODELIST.233", true},
      {"nodel?st.2?3", "nodelst.233", false},  // "?" is exactly one character
      {"n*t*.2*", "nodelist.2", true},
      {"*list*.*", "nodelist.233", true},
      {"*a*b", "xaxxbxb", true},
      {"*a*b", "xaxxbxc", false},
      // Only ASCII letters fold: not the code page's letters, not the bytes of UTF-8.
      {"\x84gypten.*", "\x8eGYPTEN.001", false},
      {"\x98.*", "Y.1", false},
      {"nodes-\xc3\xa5.*", "nodes-\xc3\xa4.html", false},
      {"NODES-\xc3\xa5.*", "nodes-\xc3\xa5.html", true},
      {"", "anything.at.all", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(WildcardTest, SplitsPathsAtTheLastSlash) {
  EXPECT_EQ(SplitPath("/srv/nl/nodelist.*").directory, "/srv/nl/");
  EXPECT_EQ(SplitPath("/srv/nl/nodelist.*").name, "nodelist.*");
  EXPECT_EQ(SplitPath("nodelist.*").directory, "");
  EXPECT_EQ(SplitPath("nl/").name, "");
  EXPECT_EQ(SplitPath("/").directory, "/");
  EXPECT_TRUE(HasWildcard("a?"));
  EXPECT_TRUE(HasWildcard("*"));
  EXPECT_FALSE(HasWildcard("nodelist.233"));
}

TEST(WildcardTest, NamesFoldAsciiLettersOnly) {
  EXPECT_TRUE(SameNameFolded("Nodes.HTML", "nodes.html"));
  EXPECT_FALSE(SameNameFolded("nodes-\xc3\xa5.html", "nodes-\xc3\xa4.html"));  // å and ä
  EXPECT_FALSE(SameNameFolded("\x84", "\x8e"));
  EXPECT_FALSE(SameNameFolded("@[", "`{"));  // the bytes beside the letters
  EXPECT_FALSE(SameNameFolded("nodes", "nodes."));
  EXPECT_TRUE(BeginsWithFolded(".NODES.HTML.1a2b3c", ".nodes.html."));
  EXPECT_FALSE(BeginsWithFolded(".nodes.htm", ".nodes.html."));
}

}  // namespace
}  // namespace tabulon
