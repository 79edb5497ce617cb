// Field scanning and name cleaning: the worked host-line scan, the fields of each kind
// as they stand in the line, the missing-comma and 16-bit position failures.
#include "render/field_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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
    std::string_view field = "old";
    EXPECT_EQ(ScanField(line, step.start, field), step.next) << step.start;
    EXPECT_EQ(field, step.value) << step.start;
  }
  // The flags after the last comma have no comma after them.
  std::string_view field;
  EXPECT_EQ(FailureOf([&] { ScanField(line, 61, field); }), 6);
}

TEST(ScanField, EmptyFieldStepsPastCommaAndFieldBytesStayAsTheyAre) {
  std::string_view field = "old";
  EXPECT_EQ(ScanField(",5,,Other_Town,", 4, field), 5);
  EXPECT_EQ(field, "");
  // A start in the middle of a field takes the rest of it.
  EXPECT_EQ(ScanField("abc,def,", 2, field), 5);
  EXPECT_EQ(field, "bc");
  // Blanks, tabs, "_", the escaped bytes and bytes above 0x7F are ordinary field bytes.
  EXPECT_EQ(ScanField(" a\t\xA6_&<>\" ,", 1, field), 12);
  EXPECT_EQ(field, " a\t\xA6_&<>\" ");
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
      {"field of 32,767 bytes and its comma", std::string(32767, 'x') + ",", 1, 6},
      {"start beyond 16 bits even with a comma there", std::string(32770, ','), 32768, 6},
      {"start below 16 bits", "a,", -40000, 6},
      {"start of zero, refused as a position", "a,", 0, 5},
  };
  for (const Case& c : cases) {
    std::string_view field;
    EXPECT_EQ(FailureOf([&] { ScanField(c.line, c.start, field); }), c.error) << c.what;
  }
  // The last position a field can start at still works; the one after it does not.
  std::string_view field;
  EXPECT_EQ(ScanField(comma_at_32767, 2, field), 32768);
  EXPECT_EQ(field.size(), 32765u);
  EXPECT_EQ(FailureOf([&] { ScanField(comma_at_32767 + "y,", 32768, field); }), 6);
  // The longest field: 32,766 bytes and its comma.
  const std::string longest = std::string(32766, 'x') + ",";
  EXPECT_EQ(ScanField(longest, 1, field), 32768);
  EXPECT_EQ(field.size(), 32766u);
}

TEST(ScanEntry, FieldsTwoToSixOfEachKindAsTheyStand) {
  struct Case {
    EntryKind kind;
    const char* line;
    EntryFields fields;
  };
  const Case cases[] = {
      {EntryKind::kHost,
       "Host,123,Some_BBS,Some_City,John_Doe,1-555-555-1234,9600,CM,XA",
       {"123", "Some_BBS", "Some_City", "John_Doe", "1-555-555-1234"}},
      {EntryKind::kZone,
       "Zone,2,Some_Zone, Some_Place ,_Zed_,1-555_555 ,9600",
       {"2", "Some_Zone", " Some_Place ", "_Zed_", "1-555_555 "}},
      {EntryKind::kNode,
       ",5,Ham_&_Eggs,<b>,\"Q\",\t1,",
       {"5", "Ham_&_Eggs", "<b>", "\"Q\"", "\t1"}},
      {EntryKind::kNode, ",,,,,,", {"", "", "", "", ""}},
      // The number's place is fixed by the kind, whatever the keyword is.
      {EntryKind::kZone, "\tHost,5,a,b,c,d,", {"", "5", "a", "b", "c"}},
  };
  for (const Case& c : cases) {
    const EntryFields got = ScanEntry(c.line, c.kind);
    EXPECT_EQ(got.number, c.fields.number) << c.line;
    EXPECT_EQ(got.name, c.fields.name) << c.line;
    EXPECT_EQ(got.location, c.fields.location) << c.line;
    EXPECT_EQ(got.sysop, c.fields.sysop) << c.line;
    EXPECT_EQ(got.phone, c.fields.phone) << c.line;
  }
}

// Each of the five fields in turn from 0 to 40 bytes long, so that its comma and the
// line's end fall on every place of a sixteen-byte step; with and without fields after
// the sixth, and without the sixth one's comma, which fails.
TEST(ScanEntry, CutsFieldsOfEveryLengthAroundTheSteps) {
  for (std::size_t which = 0; which < 5; ++which) {
    for (std::size_t length = 0; length <= 40; ++length) {
      std::string fields[5] = {"12", "Some_BBS", "Some_City", "John_Doe", "1-555"};
      fields[which] = std::string(length, static_cast<char>('a' + which));
      std::string line = ",";
      for (const std::string& field : fields) line += field + ",";
      for (const std::string_view after : {"", "9600,CM,XA"}) {
        const std::string whole = line + std::string(after);
        const EntryFields got = ScanEntry(whole, EntryKind::kNode);
        const std::string_view cut[5] = {got.number, got.name, got.location, got.sysop, got.phone};
        for (std::size_t i = 0; i < 5; ++i)
          ASSERT_EQ(cut[i], fields[i]) << "field " << i << " of '" << whole << "'";
      }
      const std::string short_one = line.substr(0, line.size() - 1);
      EXPECT_EQ(FailureOf([&] { ScanEntry(short_one, EntryKind::kNode); }), 6) << short_one;
    }
  }
}

TEST(ScanEntry, FailsAtTheFirstFieldWithoutAComma) {
  for (const char* line : {"Host,123,Some_BBS,Some_City,John_Doe,1-555-555-1234",
                           "Host,123,Some_BBS", "Host,123", "Host"})
    EXPECT_EQ(FailureOf([&] { ScanEntry(line, EntryKind::kHost); }), 6) << line;
  EXPECT_EQ(FailureOf([&] { ScanEntry("Zone,2", EntryKind::kZone); }), 6);
  EXPECT_EQ(FailureOf([&] { ScanEntry(",1", EntryKind::kNode); }), 6);
}

TEST(CleanName, TrimsBlanksThenTurnsUnderscoresIntoBlanks) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {" Some BBS ", "Some BBS"},
      {"_Some_BBS_", " Some BBS "},
      {"   ", ""},
      {"", ""},
      {"\tTab_\t", "\tTab \t"},
      {"&<>\"\xA6'", "&<>\"\xA6'"},
      // Only "_" (0x5F) turns: the bytes one bit away from it stay.
      {"_^_]_[_W_O_\x7f_\x1f_\xdf_", " ^ ] [ W O \x7f \x1f \xdf "},
      // Names longer than a few words of the machine, blanks and "_" all through them.
      {"                 a_b_c_d_e_f_g_h_i_j_k_l_m_n_o_p_q_r_s_t_                 ",
       "a b c d e f g h i j k l m n o p q r s t "},
      {"_________________________________ ", "                                 "},
  };
  for (const Case& c : cases) {
    Text name = c.in;
    CleanName(name);
    EXPECT_EQ(name, c.out) << '[' << c.in << ']';
  }
}

// A name of every length up to 40 between blanks, cut from its line with many bytes
// after it and with none (where it is taken a byte at a time), into a kept text that
// held a longer one: trimmed and turned, nothing of the older text left.
TEST(CleanName, TakenFromItsLineWhateverItsLengthAndPlace) {
  for (std::size_t length = 0; length <= 40; ++length) {
    std::string core;
    std::string cleaned;
    for (std::size_t i = 0; i < length; ++i) {
      core += i % 3 == 0 ? '_' : static_cast<char>('a' + i % 26);
      cleaned += i % 3 == 0 ? ' ' : static_cast<char>('a' + i % 26);
    }
    for (const std::string_view after : {"", ",b,c,d,9600,CM,XA,INA:bbs.example.org"}) {
      const std::string line = ",1,  " + core + " " + std::string(after);
      const std::string_view field = std::string_view(line).substr(3, length + 3);
      KeptText name(std::string(50, 'Q'));
      TakeCleanName(name, field, line.data() + line.size());
      ASSERT_EQ(name, cleaned) << "'" << line << "'";
    }
  }
}

}  // namespace
}  // namespace tabulon
