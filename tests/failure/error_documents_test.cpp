// The man page and the README against the program's own table: every error number the
// report can show is listed in both, each with the message the report shows for it.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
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
std::vector<std::string> Section(const std::string& document, const std::string& heading, const std::string& next) {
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

// "Numbers 14, 24 and 73 have messages" with an optional ("...", "...") after it, in
// text that may run over several lines.
void ReadUnraised(const std::string& text, ErrorListing& listing) {
  std::smatch match;
  if (!std::regex_search(text, match, std::regex(R"(Numbers ([0-9, and]+) have messages(?:\s*\(([^)]*)\))?)"))) return;
  static const std::regex kNumber("[0-9]+");
  static const std::regex kQuoted("\"([^\"]*)\"");
  std::vector<int> numbers;
  const std::string list = match[1];
  for (std::sregex_iterator it(list.begin(), list.end(), kNumber), end; it != end; ++it)
    numbers.push_back(std::stoi(it->str()));
  std::vector<std::string> messages;
  const std::string quoted = match[2];
  for (std::sregex_iterator it(quoted.begin(), quoted.end(), kQuoted), end; it != end; ++it)
    messages.push_back((*it)[1]);
  for (std::size_t i = 0; i < numbers.size(); ++i)
    listing.unraised[numbers[i]] = i < messages.size() ? messages[i] : std::string();
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + " ";  // as the lines are filled
  return text;
}

// ERRORS: ".B 53" and then "File not found: ...".
ErrorListing ManPageListing(const std::string& page) {
  const std::vector<std::string> section = Section(page, ".SH ERRORS", ".SH");
  ErrorListing listing;
  std::smatch match;
  for (std::size_t i = 0; i + 1 < section.size(); ++i)
    if (std::regex_match(section[i], match, std::regex(R"(\.B ([0-9]+))")))
      listing.described[std::stoi(match[1])] = section[i + 1].substr(0, section[i + 1].find(':'));
  ReadUnraised(Joined(section), listing);
  return listing;
}

// "## Errors": rows "| 53 | File not found | ... |".
ErrorListing ReadmeListing(const std::string& readme) {
  const std::vector<std::string> section = Section(readme, "## Errors", "## ");
  ErrorListing listing;
  std::smatch match;
  for (const std::string& line : section)
    if (std::regex_search(line, match, std::regex(R"(^\| ([0-9]+) \| ([^|]*[^ |]) \|)")))
      listing.described[std::stoi(match[1])] = match[2];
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
    EXPECT_FALSE(listing.described.contains(number)) << "error " << number << " is described and listed as not raised";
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
