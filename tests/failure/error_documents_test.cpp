// The man page and the README against the program's own table: every error number the
// report can show is listed in both, each with the message the report shows for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "failure/error_texts.h"
#include "support/temp_dir.h"

namespace tabulon {
namespace {

// What a document says of the error numbers: those it describes, with the message it
// gives, and those it lists as not raised (with their messages where it gives them).
struct ErrorListing {
  std::map<int, std::string> described;
  std::map<int, std::string> unraised;
};

std::set<int> ProgramNumbers() {
  std::set<int> numbers;
  for (int number = 1; number < 256; ++number)
    if (ErrorText(number) != "Unprintable error") numbers.insert(number);
  return numbers;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of the section that starts with `heading`, up to the next line that
// starts with `next`.
std::vector<std::string> Section(const std::string& document, const std::string& heading,
                                 const std::string& next) {
  std::vector<std::string> section;
  bool inside = false;
  for (const std::string& line : Lines(document)) {
    if (line == heading) {
      inside = true;
    } else if (inside && line.starts_with(next)) {
      break;
    } else if (inside) {
      section.push_back(line);
    }
  }
  return section;
}

// The runs of digits in `text`.
std::vector<int> NumbersIn(std::string_view text) {
  std::vector<int> numbers;
  for (std::size_t at = text.find_first_of("0123456789"); at != std::string_view::npos;
       at = text.find_first_of("0123456789", at)) {
    const std::size_t end = std::min(text.find_first_not_of("0123456789", at), text.size());
    numbers.push_back(std::stoi(std::string(text.substr(at, end - at))));
    at = end;
  }
  return numbers;
}

// The texts between double quotes in `text`.
std::vector<std::string> QuotedIn(std::string_view text) {
  std::vector<std::string> quoted;
  for (std::size_t open = text.find('"'); open != std::string_view::npos;
       open = text.find('"', open)) {
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) break;
    quoted.emplace_back(text.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  return quoted;
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "Numbers 14, 24 and 73 have messages" with an optional ("...", "...") after it, in
// lines joined with blanks, as they are filled.
void ReadUnraised(const std::string& text, ErrorListing& listing) {
  const std::size_t start = text.find("Numbers ");
  const std::size_t have = text.find(" have messages", start);
  if (start == std::string::npos || have == std::string::npos) return;
  const std::vector<int> numbers = NumbersIn(std::string_view(text).substr(start, have - start));
  std::vector<std::string> messages;
  const std::size_t after =
      text.find_first_not_of(' ', have + std::string_view(" have messages").size());
  if (after != std::string::npos && text[after] == '(')
    messages = QuotedIn(std::string_view(text).substr(after, text.find(')', after) - after));
  for (std::size_t i = 0; i < numbers.size(); ++i)
    listing.unraised[numbers[i]] = i < messages.size() ? messages[i] : std::string();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + " ";
  return text;
}

// ERRORS: ".B 53" and then "File not found: ...".
ErrorListing ManPageListing(const std::string& page) {
  const std::vector<std::string> section = Section(page, ".SH ERRORS", ".SH");
  ErrorListing listing;
  for (std::size_t i = 0; i + 1 < section.size(); ++i)
    if (section[i].starts_with(".B ") && AllDigits(section[i].substr(3)))
      listing.described[std::stoi(section[i].substr(3))] =
          section[i + 1].substr(0, section[i + 1].find(':'));
  ReadUnraised(Joined(section), listing);
  return listing;
}

// "## Errors": rows "| 53 | File not found | ... |".
ErrorListing ReadmeListing(const std::string& readme) {
  const std::vector<std::string> section = Section(readme, "## Errors", "## ");
  ErrorListing listing;
  for (const std::string& line : section) {
    if (!line.starts_with("| ")) continue;
    const std::size_t second = line.find('|', 1);
    const std::size_t third = line.find('|', second + 1);
    if (third == std::string::npos) continue;
    const std::string number = Trimmed(std::string_view(line).substr(1, second - 1));
    if (AllDigits(number))
      listing.described[std::stoi(number)] =
          Trimmed(std::string_view(line).substr(second + 1, third - second - 1));
  }
  ReadUnraised(Joined(section), listing);
  return listing;
}

void ExpectAgreesWithTheProgram(const ErrorListing& listing, bool unraised_have_messages) {
  std::set<int> listed;
  for (const auto& [number, message] : listing.described) {
    EXPECT_EQ(message, ErrorText(number)) << "error " << number;
    listed.insert(number);
  }
  for (const auto& [number, message] : listing.unraised) {
    EXPECT_FALSE(listing.described.contains(number))
        << "error " << number << " is described and listed as not raised";
    if (unraised_have_messages) {
      EXPECT_EQ(message, ErrorText(number)) << "error " << number;
    }
    listed.insert(number);
  }
  EXPECT_EQ(listed, ProgramNumbers());
}

TEST(ErrorDocuments, TheManPageListsEveryNumberWithItsMessage) {
  SCOPED_TRACE(TABULON_MANUAL_PAGE);
  ExpectAgreesWithTheProgram(ManPageListing(testing::ReadFile(TABULON_MANUAL_PAGE)), false);
}

TEST(ErrorDocuments, TheReadmeListsEveryNumberWithItsMessage) {
  SCOPED_TRACE(TABULON_README);
  ExpectAgreesWithTheProgram(ReadmeListing(testing::ReadFile(TABULON_README)), true);
}

}  // namespace
}  // namespace tabulon
