/*
 * Checks the text helpers at their edges: slicing, trimming, upper-casing and the length limit.
 * Calls that must fail go through FailureOf, whose result is compared with error number 5.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/failure_of.h"

namespace tabulon {
namespace {

using testing::FailureOf;

TEST(TextOperations, MidAndRightFollowOneBasedPositions) {
  EXPECT_EQ(Mid("Host,123,", 6, 3), "123");
  EXPECT_EQ(Mid("abc", 2, 10), "bc");  // fewer when the text ends first
  EXPECT_EQ(Mid("abc", 4, 1), "");     // past the end
  EXPECT_EQ(Mid("abc", 1, 0), "");
  EXPECT_EQ(Right("NODELIST.233", 3), "233");
  EXPECT_EQ(Right("AB", 3), "AB");
  EXPECT_EQ(FailureOf([] { Mid("abc", 0, 1); }), 5);
  EXPECT_EQ(FailureOf([] { Mid("abc", 1, -1); }), 5);
}

TEST(TextOperations, TrimsRemoveBlanksOnly) {
  EXPECT_EQ(LTrim("  a b  "), "a b  ");
  EXPECT_EQ(RTrim("  a b  "), "  a b");
  // A tab does not count as a blank, so it stays and also shields what lies behind it.
  EXPECT_EQ(LTrim("\ta"), "\ta");
  EXPECT_EQ(RTrim("a\t "), "a\t");
  EXPECT_EQ(LTrim("   "), "");
}

TEST(TextOperations, UCaseUsesTheFixedCodePageTable) {
  EXPECT_EQ(UCase("zone,abc"), "ZONE,ABC");
  const std::string from = "\x81\x82\x84\x87\x94\x98\xA4\xA6\xA7\xEC\x80\xE1\xFF";
  // The literal is split because a hex escape takes in every hex digit that follows: "\xA5A" would
  // be read as one character.
  const std::string to =
      "\x9A\x90\x8E\x80\x99Y\xA5"
      "AO\xED\x80\xE1\xFF";
  EXPECT_EQ(UCase(from), to);
  // Folding twice changes nothing more, so upper-cased names still find their files.
  for (int byte = 0; byte < 256; ++byte) {
    const auto once = UCaseByte(static_cast<unsigned char>(byte));
    EXPECT_EQ(UCaseByte(once), once) << byte;
  }
}

TEST(TextOperations, JoiningPastTheLimitRaises5) {
  // Two short of the limit, so the line end fills it exactly; reaching the limit is allowed,
  // passing it is not.
  Text text(kMaxTextLength - 2, 'x');
  AppendText(text, "\r\n");
  EXPECT_EQ(text.size(), kMaxTextLength);
  EXPECT_EQ(FailureOf([] {
              Text full(kMaxTextLength, 'x');
              AppendText(full, "y");
            }),
            5);
}

}  // namespace
}  // namespace tabulon
