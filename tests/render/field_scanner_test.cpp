// Field scanning and name cleaning: the worked host-line scan, empty fields that
// keep earlier values, the missing-comma and 16-bit position failures.
#include "render/field_scanner.h"

#include <gtest/gtest.h>

#include <string>

#include "common/failure.h"
#include "support/failure_of.h"

namespace tabulon {
namespace {

using testing::FailureOf;

TEST(ScanField, HostLineFieldByField) {
  const std::string line = "Host,123,Some_BBS,Some_City,John_Doe,1-555-555-1234,9600,CM,XA";
  struct Step {
    std::int32_t start;
    const char* value;
    std::int32_t next;
  };
  const Step steps[] = {{6, "123", 10},       {10, "Some_BBS", 19},       {19, "Some_City", 29},
                        {29, "John_Doe", 38}, {38, "1-555-555-1234", 53}, {53, "9600", 58},
                        {58, "CM", 61}};
  for (const Step& step : steps) {
    Text target = "old";
    EXPECT_EQ(ScanField(line, step.start, target), step.next) << step.start;
    EXPECT_EQ(target, step.value) << step.start;
  }
  // The flags after the last comma have no comma after them.
  Text target = "old";
  EXPECT_EQ(FailureOf([&] { ScanField(line, 61, target); }), 6);
}

TEST(ScanField, EmptyFieldLeavesTargetAndStepsPastComma) {
  Text target = "kept";
  EXPECT_EQ(ScanField(",5,,Other_Town,", 4, target), 5);
  EXPECT_EQ(target, "kept");
  // A start in the middle of a field takes the rest of it.
  EXPECT_EQ(ScanField("abc,def,", 2, target), 5);
  EXPECT_EQ(target, "bc");
  // Blanks, tabs and bytes above 0x7F are ordinary field bytes.
  EXPECT_EQ(ScanField(" a\t\xA6 ,", 1, target), 7);
  EXPECT_EQ(target, " a\t\xA6 ");
  // The line may be the target itself.
  target = "abc,def,";
  EXPECT_EQ(ScanField(target, 5, target), 9);
  EXPECT_EQ(target, "def");
  target = "abc,def,";
  EXPECT_EQ(ScanField(target, 1, target), 5);
  EXPECT_EQ(target, "abc");
}

TEST(ScanField, FailuresOfTheWindowScan) {
  const std::string long_field = std::string(40000, 'x') + ",";
  const std::string comma_at_32767 = "," + std::string(32765, 'x') + ",";
  struct Case {
    const char* what;
    std::string line;
    std::int32_t start;
    int error;
  };
  const Case cases[] = {
      {"no comma after the field", "Host,123", 6, 6},
      {"start just past a final comma", "Host,123,", 10, 6},
      {"start far past the end", "a,", 500, 6},
      {"empty line", "", 1, 6},
      {"field of more than 32,767 bytes", long_field, 1, 6},
      {"start beyond 16 bits even with a comma there", std::string(32770, ','), 32768, 6},
      {"start below 16 bits", "a,", -40000, 6},
      {"start of zero, refused as a position", "a,", 0, 5},
  };
  for (const Case& c : cases) {
    Text target = "kept";
    EXPECT_EQ(FailureOf([&] { ScanField(c.line, c.start, target); }), c.error) << c.what;
  }
  // The last position a field can start at still works; the one after it does not.
  Text target;
  EXPECT_EQ(ScanField(comma_at_32767, 2, target), 32768);
  EXPECT_EQ(target.size(), 32765u);
  EXPECT_EQ(FailureOf([&] { ScanField(comma_at_32767 + "y,", 32768, target); }), 6);
}

TEST(ScanEntry, FieldsOfEachKindAndCleanedNames) {
  struct Case {
    EntryKind kind;
    const char* line;
    const char* zone;
    const char* net;
    const char* node;
    const char* name;
    const char* location;
    const char* sysop;
    const char* phone;
  };
  const Case cases[] = {
      {EntryKind::kHost, "Host,123,Some_BBS,Some_City,John_Doe,1-555-555-1234,9600,CM,XA", "z",
       "123", "o", "Some BBS", "Some City", "John Doe", "1-555-555-1234"},
      {EntryKind::kZone, "Zone,2,Some_Zone, Some_Place ,_Zed_,1-555_555 ,9600", "2", "2", "o",
       "Some Zone", "Some Place", " Zed ", "1-555_555 "},
      {EntryKind::kNode, ",5,Ham_&_Eggs,<b>,\"Q\",\t1,", "z", "n", "5", "Ham & Eggs", "<b>",
       "\"Q\"", "\t1"},
  };
  for (const Case& c : cases) {
    RunState state;
    state.CurrentZone = "z";
    state.CurrentNet = "n";
    state.CurrentNode = "o";
    state.CurrentLine = c.line;
    ScanEntry(state, c.kind);
    EXPECT_EQ(state.CurrentZone, c.zone) << c.line;
    EXPECT_EQ(state.CurrentNet, c.net) << c.line;
    EXPECT_EQ(state.CurrentNode, c.node) << c.line;
    EXPECT_EQ(state.NodeName, c.name) << c.line;
    EXPECT_EQ(state.Location, c.location) << c.line;
    EXPECT_EQ(state.SysopName, c.sysop) << c.line;
    EXPECT_EQ(state.Phone, c.phone) << c.line;
  }
}

TEST(ScanEntry, EmptyFieldsKeepEarlierValuesAndCleanThemAgain) {
  RunState state;
  state.CurrentLine = "Host,123,_Some_BBS_,Some_City,John_Doe,1-555-555-1234,9600,CM,XA";
  ScanEntry(state, EntryKind::kHost);
  EXPECT_EQ(state.NodeName, " Some BBS ");

  // Every field empty: a node line keeps all, and the kept name is trimmed again.
  state.CurrentLine = ",,,,,,";
  ScanEntry(state, EntryKind::kNode);
  EXPECT_EQ(state.CurrentNode, "");
  EXPECT_EQ(state.NodeName, "Some BBS");
  EXPECT_EQ(state.Location, "Some City");
  EXPECT_EQ(state.SysopName, "John Doe");
  EXPECT_EQ(state.Phone, "1-555-555-1234");

  // A zone with an empty number leaves both the zone and the net.
  state.CurrentZone = "1";
  state.CurrentLine = "Zone,,Other_Zone,,,,";
  ScanEntry(state, EntryKind::kZone);
  EXPECT_EQ(state.CurrentZone, "1");
  EXPECT_EQ(state.CurrentNet, "123");
  EXPECT_EQ(state.NodeName, "Other Zone");
  EXPECT_EQ(state.Location, "Some City");
}

TEST(ScanEntry, FailsAtTheFirstFieldWithoutAComma) {
  struct Case {
    const char* line;
    const char* net_after;  // how far the scan got before it failed
  };
  const Case cases[] = {
      {"Host,123,Some_BBS,Some_City,John_Doe,1-555-555-1234", "123"},
      {"Host,123,Some_BBS", "123"},
      {"Host,123", "old"},
      {"Host", "old"},
  };
  for (const Case& c : cases) {
    RunState state;
    state.CurrentNet = "old";
    state.CurrentLine = c.line;
    EXPECT_EQ(FailureOf([&] { ScanEntry(state, EntryKind::kHost); }), 6) << c.line;
    EXPECT_EQ(state.CurrentNet, c.net_after) << c.line;
  }
  // A zone line that fails in its number sets neither zone nor net.
  RunState state;
  state.CurrentZone = "1";
  state.CurrentNet = "9";
  state.CurrentLine = "Zone,2";
  EXPECT_EQ(FailureOf([&] { ScanEntry(state, EntryKind::kZone); }), 6);
  EXPECT_EQ(state.CurrentZone, "1");
  EXPECT_EQ(state.CurrentNet, "9");
}

TEST(CleanName, TrimsBlanksThenTurnsUnderscoresIntoBlanks) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {" Some BBS ", "Some BBS"}, {"_Some_BBS_", " Some BBS "}, {"   ", ""}, {"", ""},
      {"\tTab_\t", "\tTab \t"},   {"&<>\"\xA6'", "&<>\"\xA6'"},
  };
  for (const Case& c : cases) {
    Text name = c.in;
    CleanName(name);
    EXPECT_EQ(name, c.out) << '[' << c.in << ']';
  }
}

// Names of every length up to 30 cut from a mix of "_", blanks and bytes one bit away
// from "_", cleaned alone and as the three name fields of an entry, against trimming
// and replacing done one byte at a time.
TEST(CleanName, AgreesWithTrimThenReplaceOnMixedBytes) {
  const std::string_view mix = "_a_\x5e\x7f\xdf_\x1f_-\x5d__ x";
  for (std::size_t length = 0; length <= 2 * mix.size(); ++length) {
    for (std::size_t offset = 0; offset < mix.size(); ++offset) {
      std::string text;
      for (std::size_t i = 0; i < length; ++i) text += mix[(offset + i) % mix.size()];
      std::string expected(LTrim(RTrim(text)));
      for (char& c : expected)
        if (c == '_') c = ' ';
      Text cleaned = text;
      CleanName(cleaned);
      ASSERT_EQ(cleaned, expected) << "'" << text << "'";

      // An empty field cleans the value the names kept once more.
      RunState state;
      state.NodeName = state.Location = state.SysopName = " _kept_ ";
      state.CurrentLine = ",1," + text + "," + text + "," + text + ",P,";
      ScanEntry(state, EntryKind::kNode);
      const std::string scanned = text.empty() ? std::string(" kept ") : expected;
      ASSERT_EQ(state.NodeName, scanned) << "'" << text << "'";
      ASSERT_EQ(state.Location, scanned) << "'" << text << "'";
      ASSERT_EQ(state.SysopName, scanned) << "'" << text << "'";
    }
  }
}

}  // namespace
}  // namespace tabulon
