// How names are shown in the run's lines: well-formed UTF-8 as it is, every byte that
// could act on a terminal or is not UTF-8 as \xHH, and blanks at a name's edges quoted.
#include "run/event_lines.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

// One escape stands for one byte, two upper-case hex digits each, so a refused sequence shows all
// of its bytes: U+0080 comes out as \xC2\x80, while U+00A0, the next code point after the C1
// range, passes unchanged. Overlong forms, surrogates and values past U+10FFFF count as bytes that
// are not UTF-8.
TEST(ShownName, KeepsUtf8AndEscapesControlsAndStrayBytes) {
  const struct {
    const char* what;
    // A hex escape in a literal takes every hex digit that follows, which is why the lone
    // continuation byte's literal is split before its "b".
    std::string name;
    std::string shown;
  } cases[] = {
      {"ASCII", "nodelist.233", "nodelist.233"},
      {"C0 controls and DEL", "a\tb\x1b\x7f", "a\\x09b\\x1B\\x7F"},
      {"two-byte letters", "caf\xC3\xA9 \xC3\x9F", "caf\xC3\xA9 \xC3\x9F"},
      {"U+0080 and U+009F, C1 controls", "\xC2\x80|\xC2\x9F", "\\xC2\\x80|\\xC2\\x9F"},
      {"U+00A0, the first after them", "\xC2\xA0", "\xC2\xA0"},
      {"three and four bytes", "\xE2\x82\xAC\xF0\x9F\x93\x9C", "\xE2\x82\xAC\xF0\x9F\x93\x9C"},
      {"a lone continuation byte",
       "a\x9B"
       "b",
       "a\\x9Bb"},
      {"overlong forms", "\xC0\xAF\xC1\xBF\xE0\x80\xAF", "\\xC0\\xAF\\xC1\\xBF\\xE0\\x80\\xAF"},
      {"a surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80\xF5\x80", "\\xF4\\x90\\x80\\x80\\xF5\\x80"},
      {"a character cut at the end", "x\xE2\x82", "x\\xE2\\x82"},
      {"a character cut by a control", "\xE2\x82\n", "\\xE2\\x82\\x0A"},
      {"the largest of each length", "\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
       "\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownName(c.name), c.shown) << c.what;
}

// The quotes go round the whole path even when the blank sits at an inner edge, before a slash,
// after one, or before the extension's dot. A blank between letters needs none.
TEST(ShownPath, QuotesANameWhoseBlankWouldNotShow) {
  const struct {
    std::string path;
    std::string shown;
  } cases[] = {
      {"my net.cfg", "my net.cfg"},
      {" my net.cfg", "' my net.cfg'"},
      {"page.html ", "'page.html '"},
      {"nodelist .*", "'nodelist .*'"},
      {"nl /nodelist.*", "'nl /nodelist.*'"},
      {"nl/ nodelist.*", "'nl/ nodelist.*'"},
      {"Brightwater Net.*", "Brightwater Net.*"},
      {" \x1b", "' \\x1B'"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownPath(c.path), c.shown) << c.path;
}

}  // namespace
}  // namespace tabulon
