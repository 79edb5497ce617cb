/*
 * Judges one finished run by holding its recorded outcome against what the input alone allows;
 * each broken promise reaches Expect with a sentence that names it. FindPage boils the directory
 * before and after the run down to the page's bytes, in the form the page checks take. The fixed
 * texts, template lines and row grammar come from the page model, and the screen check replays the
 * console log. No state is kept between calls: each check works out what it needs again from its
 * arguments.
 */
#include "outcome_checks.h"

#include <array>
#include <bitset>

#include "common/error.h"
#include "common/text.h"
#include "expect.h"
#include "failure/error_texts.h"
#include "page_model.h"
#include "support/reference_lines.h"

namespace tabulon::fuzz {

using testing::ReferenceLine;
using testing::ReferenceLines;
namespace {

// Counted without the line end: a configuration line of 32,766 bytes passes, one of 32,767 fails.
constexpr std::size_t kLongestReadLine = 32766;
// Line ends in a transcript of the screen: no text written to the screen holds NUL.
constexpr char kLineEndMark = '\0';

// The number the configuration file alone decides, or 0.
int ConfigurationFailure(const FuzzInput& input) {
  const std::vector<ReferenceLine> lines = ReferenceLines(input.configuration);
  for (std::size_t i = 0; i < 3; ++i) {
    if (i == lines.size()) return Number(Error::kInputPastEndOfFile);
    if (lines[i].bytes.size() > kLongestReadLine) return Number(Error::kIllegalFunctionCall);
  }
  return 0;
}

// Built in the form Transcribed gives, with each line closed by the mark, so comparing the two
// strings checks the line breaks along with the words.
std::string ReportTranscript(int number) {
  std::string transcript;
  for (const std::string& line :
       {std::string("A Fatal error has occured!!"), "Error number " + std::to_string(number),
        " Meaning:  \"" + std::string(ErrorText(number)) + "\"", std::string(" "),
        std::string("Press any key or wait for 30 seconds")}) {
    transcript += line;
    transcript += kLineEndMark;
  }
  return transcript;
}

bool IsText(const ConsoleOperation& operation) {
  return operation.kind == ConsoleOperation::kWrite ||
         operation.kind == ConsoleOperation::kWriteLine;
}

// A line written in pieces gives the same transcript as one written whole: Write of "Error number
// " and WriteLine of "53" join to "Error number 53" and one mark.
std::string Transcribed(const ConsoleOperation& operation) {
  std::string text = operation.text;
  if (operation.kind == ConsoleOperation::kWriteLine) text += kLineEndMark;
  return text;
}

// Every byte a value shown on the screen can be cut from: the input with its NUL
// bytes dropped, as the reader drops them.
std::string ValueSource(const FuzzInput& input) {
  std::string source;
  for (const std::string* piece :
       {&input.configuration, &input.header, &input.footer, &input.nodelist}) {
    for (const char byte : *piece)
      if (byte != '\0') source.push_back(byte);
    // The LF keeps the pieces apart, so a value without an LF cannot match bytes that run from the
    // end of one file into the start of the next.
    source.push_back('\n');
  }
  return source;
}

// A number field: no comma, and cut from the input.
bool IsField(std::string_view value, const std::string& source) {
  return value.find(',') == std::string_view::npos &&
         (value.empty() || source.find(value) != std::string::npos);
}

// Checks the value written on row 3, 5 or 7 and follows the zone shown last.
void CheckValue(int row, std::string_view text, const std::string& source, std::string& zone) {
  // The zone is carried from call to call: row 3 with "12:" stores "12", after which row 5 may
  // show "12:345\" and row 7 "12:345\6". Those rows are judged against the stored zone, so calls
  // must follow the order of the writes.
  if (row == 3) {
    Expect(text.ends_with(':') && IsField(text.substr(0, text.size() - 1), source),
           "the zone row shows a zone number and a colon");
    zone = std::string(text.substr(0, text.size() - 1));
    return;
  }
  // Until a zone row has been seen the zone is empty, and a host or node value must then begin
  // with a bare colon.
  const std::string zone_part = zone + ":";
  Expect(text.starts_with(zone_part), "host and node values begin with the zone shown last");
  const std::string_view rest = text.substr(zone_part.size());
  if (row == 5) {
    Expect(rest.ends_with('\\') && IsField(rest.substr(0, rest.size() - 1), source),
           "the host row shows zone, colon, net and a backslash");
    return;
  }
  // A field may itself hold a backslash, so each one is tried as the separator until both sides
  // are fields. For "1\2\3" that is "1" with "2\3", then "1\2" with "3".
  bool cut = false;
  for (std::size_t at = rest.find('\\'); at != std::string_view::npos && !cut;
       at = rest.find('\\', at + 1))
    cut = IsField(rest.substr(0, at), source) && IsField(rest.substr(at + 1), source);
  Expect(cut, "the node row shows zone, colon, net, a backslash and the node");
}

}  // namespace

void CheckEnding(const FuzzInput& input, const RunOutcome& outcome) {
  if (outcome.status == 0) {
    Expect(outcome.report_waits.empty(), "a complete run does not wait");
  } else {
    Expect(outcome.status > 0 && ErrorText(outcome.status) != "Unprintable error",
           "a failed run ends with an error number that has a message");
    Expect(outcome.report_waits.size() == 1 && outcome.report_waits[0] == std::chrono::seconds(30),
           "the report waits once, for up to 30 seconds");
  }
  Expect(outcome.key_waits == 0, "no break, so no break prompt");
  Expect(outcome.open_handles == 0, "every file is closed when the run ends");
  // A result of 0 only means that the configuration file does not decide the ending; the run may
  // still fail for another reason, so nothing is checked then.
  if (const int number = ConfigurationFailure(input))
    Expect(outcome.status == number,
           "a configuration file without three readable lines fails with its number");
  // An entry cut off in its fields fails with 6 only in a list whose checksum holds;
  // in one whose data do not give it, it is a cut download: 80.
  const std::optional<ListChecksum> checksum = ChecksumOf(input.nodelist);
  if (outcome.status == Number(Error::kOverflow) && checksum && !IsPacked(input.nodelist))
    Expect(checksum->Holds(),
           "an entry cut off in a list whose checksum fails ends with 80, not 6");
}

// Sorts the differences into entries that vanished and entries that are new or changed, and allows
// at most one of each. A page named "HEADER.TXT" that replaces "header.txt" shows up as one of
// both, which passes because the names agree in upper case.
std::optional<std::string> FindPage(const FuzzInput& input, const RunOutcome& outcome) {
  const std::array<std::pair<std::string, std::optional<std::string>>, 5> before{{
      {std::string(kConfigurationName), input.configuration},
      {"header.txt", input.header},
      {"footer.txt", input.footer},
      {std::string(kNodelistName), input.nodelist},
      {std::string(kPageDirectory), std::nullopt},
  }};
  std::vector<std::string> deleted;
  std::vector<std::pair<std::string, std::optional<std::string>>> written;
  for (const auto& [name, bytes] : before) {
    bool found = false;
    for (const auto& entry : outcome.entries) {
      // Names are compared exactly, so an entry whose name changed only in case counts as deleted
      // here and as new in the loop further down.
      if (entry.first != name) continue;
      found = true;
      // A directory has no value here, so a file that became a directory, or the reverse, also
      // counts as changed.
      if (entry.second != bytes) written.push_back(entry);
    }
    if (!found) deleted.push_back(name);
  }
  for (const auto& entry : outcome.entries) {
    bool known = false;
    for (const auto& old : before) known = known || old.first == entry.first;
    if (!known) written.push_back(entry);
  }
  Expect(deleted.size() <= 1 && written.size() <= 1,
         "no file but the page is created, changed or deleted");
  if (outcome.status != 0)
    Expect(deleted.empty() && written.empty(), "a failed run leaves every file as it was");
  if (written.empty()) return std::nullopt;
  Expect(written[0].second.has_value(), "no directory is created");
  if (!deleted.empty())
    Expect(UCase(deleted[0]) == UCase(written[0].first),
           "the file deleted is the old page under another case");
  return written[0].second;
}

void CheckCompletePage(const FuzzInput& input, const std::optional<std::string>& page) {
  Expect(page.has_value(), "a complete run leaves a page");
  const TemplateCopy header = CopiedTemplate(input.header);
  const TemplateCopy footer = CopiedTemplate(input.footer);
  Expect(header.complete && footer.complete,
         "a template line too long to copy ends the run with a failure");
  const std::string front = Joined(header.lines) + Joined(TableHeadLines());
  const std::string back = Joined(TableFootLines(kToday)) + Joined(footer.lines);
  // The size test keeps the front and back from sharing bytes, and keeps the length of the middle
  // part below from wrapping under zero.
  Expect(page->size() >= front.size() + back.size() && page->starts_with(front) &&
             page->ends_with(back),
         "a complete page is header, table opening, rows, table end and footer");
  // Only the verdict matters here. An empty middle part also passes; it is CheckWholeList that
  // asks for a row.
  std::vector<std::string_view> rows;
  Expect(SplitRows(std::string_view(*page).substr(front.size(),
                                                  page->size() - front.size() - back.size()),
                   rows),
         "between the column headers and the credit row stand only well-formed rows");
}

void CheckWholeList(const FuzzInput& input, const std::optional<std::string>& page) {
  // An archive's member is the list read; its bytes are not the input's.
  const std::optional<ListChecksum> checksum = ChecksumOf(input.nodelist);
  if (checksum && !IsPacked(input.nodelist))
    Expect(checksum->Holds(),
           "a complete run read a list whose data give the checksum its line 1 states");
  // The table's opening ends in CR LF, so the first row is found too. Comment rows open with
  // upper-case tags and do not count.
  Expect(page.has_value() && page->find("\r\n<tr><td>") != std::string::npos,
         "a complete page has a zone, host or node row");
}

// Peels the page from the front in the order it is built: header, table opening, rows, table end,
// footer. Each part may be followed by the next only if it is there whole.
void CheckFailedPage(const FuzzInput& input, const std::optional<std::string>& page) {
  if (!page) return;
  const TemplateCopy header = CopiedTemplate(input.header);
  const std::string header_bytes = Joined(header.lines);
  // A header cut short by an overlong line counts with the lines before that line, so a page that
  // stopped there still equals header_bytes.
  if (page->size() <= header_bytes.size()) {
    Expect(page->empty() || *page == header_bytes,
           "a page that ends in the header is empty or the whole header");
    return;
  }
  Expect(header.complete && page->starts_with(header_bytes),
         "a page that goes past the header holds all of it");
  std::string_view rest = std::string_view(*page).substr(header_bytes.size());
  const std::string head = Joined(TableHeadLines());
  Expect(rest.starts_with(head), "after the header comes the table's opening");
  rest.remove_prefix(head.size());

  const std::vector<std::string> foot = TableFootLines(kToday);
  // Without a credit row the position is npos, and the substr below then takes all that is left as
  // rows: the run failed before the table's end.
  const std::size_t credit = rest.find(foot[0]);
  std::vector<std::string_view> rows;
  Expect(SplitRows(rest.substr(0, credit), rows),
         "a failed page holds only well-formed rows after its opening");
  if (credit == std::string_view::npos) return;
  rest.remove_prefix(credit);
  Expect(rest.starts_with(Joined(foot)), "the table's end is written whole");
  rest.remove_prefix(Joined(foot).size());
  const TemplateCopy footer = CopiedTemplate(input.footer);
  // If the overlong line is the footer's first, the joined lines are empty and so is the rest.
  Expect(rest.empty() || (rest == Joined(footer.lines) && !footer.complete),
         "after the table's end a failed page holds nothing, or the footer up to a line too long");
}

// Works backwards from the end of the log to split off the report, then forwards through what came
// before it, and last compares the screen's cells with the bytes written.
void CheckScreen(const FuzzInput& input, const RunOutcome& outcome) {
  const std::vector<ConsoleOperation>& operations = outcome.operations;

  // The report comes last and whole, with nothing but its texts.
  std::size_t report_start = operations.size();
  if (outcome.status != 0) {
    const std::string expected = ReportTranscript(outcome.status);
    std::string tail;
    // Stops once the tail is at least as long as the report. An operation that mixes earlier text
    // with the report's start makes the tail too long, so the comparison fails. Afterwards
    // report_start is the index of the report's first operation.
    while (report_start > 0 && tail.size() < expected.size()) {
      const ConsoleOperation& operation = operations[--report_start];
      Expect(IsText(operation),
             "the report neither moves the cursor, nor clears, nor changes colour");
      tail = Transcribed(operation) + tail;
    }
    Expect(tail == expected, "a failure ends with the report's five lines and nothing after them");
    // The closing bracket is part of the search, so "(error 7)" is not found in "(error 76)".
    const std::string number = "(error " + std::to_string(outcome.status) + ")";
    Expect(outcome.error_lines.size() == 1 && outcome.error_lines[0].starts_with("tabulon: ") &&
               outcome.error_lines[0].find(number) != std::string::npos,
           "after the report, one line names the failure for standard error");
    // Bytes from 0x80 up are allowed; without the cast they would be negative where char is signed
    // and fall below 0x20.
    for (const std::string& line : outcome.error_lines)
      for (const char byte : line)
        Expect(static_cast<unsigned char>(byte) >= 0x20 && byte != 0x7F,
               "the failure's line holds no control byte");
  } else {
    Expect(outcome.error_lines.empty(), "a complete run has no line for standard error");
    // The mark demands a WriteLine, and the text has to come from that single operation, not from
    // pieces.
    Expect(!operations.empty() && Transcribed(operations.back()) ==
                                      std::string("Processing Completed!") + kLineEndMark,
           "a complete run ends with the completion text");
  }

  // Before the report: a cleared screen, fixed texts, the title and the values.
  const std::vector<ReferenceLine> configuration = ReferenceLines(input.configuration);
  // An empty configuration still gives a title, with two blanks where the name would stand.
  const std::string title = "Processing " +
                            (configuration.empty() ? std::string() : configuration[0].bytes) +
                            " Nodelist File...";
  const std::string source = ValueSource(input);
  const std::string blanks(24, ' ');
  bool cleared = false;
  // The row of the value cell the cursor was last moved to, or 0 when it is elsewhere. Writes and
  // colour changes leave it alone, so all text up to the next move or clear is judged as that
  // cell's.
  int value_row = 0;
  std::string zone;
  std::bitset<256> written;
  for (std::size_t i = 0; i < report_start; ++i) {
    const ConsoleOperation& operation = operations[i];
    switch (operation.kind) {
      case ConsoleOperation::kClear:
        cleared = true;
        value_row = 0;
        break;
      case ConsoleOperation::kMove:
        value_row = operation.column == 15 &&
                            (operation.row == 3 || operation.row == 5 || operation.row == 7)
                        ? operation.row
                        : 0;
        break;
      case ConsoleOperation::kColour:
        break;
      case ConsoleOperation::kWrite:
      case ConsoleOperation::kWriteLine: {
        const std::string& text = operation.text;
        Expect(cleared, "nothing but the report is written before the screen is cleared");
        // Empty text and the 24 blanks are no values even in a value cell; they go to the other
        // branch, which accepts them anywhere.
        if (value_row != 0 && text != blanks && !text.empty()) {
          CheckValue(value_row, text, source, zone);
        } else {
          Expect(text == title || text.empty() || text == blanks || text == "Found Zone : " ||
                     text == "Found Host : " || text == "Found Node : " ||
                     text == "Processing Completed!",
                 "away from the value cells only fixed texts and the title are written");
        }
        break;
      }
    }
  }
  // The whole log is used, report included, since its texts reach the screen too. The cast keeps
  // bytes from 0x80 up within the set's 256 positions.
  for (const ConsoleOperation& operation : operations)
    for (const char byte : operation.text) written.set(static_cast<unsigned char>(byte));

  // Tests which bytes appear, not where they were written. A blank is accepted in any cell, and
  // the last row must hold nothing else.
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const char byte = outcome.screen.At(row, column).byte;
      Expect(byte == ' ' || (row < kScreenRows && written.test(static_cast<unsigned char>(byte))),
             "every byte on the screen was written there, and nothing reaches row 25");
    }
  }
}

}  // namespace tabulon::fuzz
