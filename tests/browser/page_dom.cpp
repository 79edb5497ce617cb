/*
 * Reads one table from two sources and compares them. TableRowsOfDom walks a browser's serialized
 * DOM tag by tag, EntryRowsOfPage picks the entry rows out of the page's own lines, and
 * TableDifferences takes both lists and puts each departure into words. Both readers decode
 * through Resolve: strictly for the DOM, where a reference outside its table is an error, and
 * leniently for the page, where a stray "&" stands for itself. A malformed DOM is thrown as
 * std::runtime_error, while rows that disagree come back as text.
 */
#include "browser/page_dom.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tabulon::testing {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
  // The size test must come first: the subtraction is unsigned and would wrap for a text shorter
  // than the suffix, and substr would then throw.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Resolves the references in `text` that appear in `known`; any other "&" is copied
// when `strict` is false and is an error when it is true.
std::string Resolve(std::string_view text,
                    const std::vector<std::pair<std::string_view, std::string_view>>& known,
                    bool strict) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    const auto match = std::find_if(known.begin(), known.end(), [&](const auto& entry) {
      return StartsWith(text.substr(i), entry.first);
    });
    if (match != known.end()) {
      out += match->second;
      // Steps past the whole reference and does not scan its replacement again, so "&amp;lt;"
      // becomes "&lt;" and not "<".
      i += match->first.size();
    } else if (strict) {
      throw std::runtime_error("unexpected reference in the DOM: " +
                               std::string(text.substr(i, 12)));
    } else {
      out += text[i++];
    }
  }
  return out;
}

// A serialized DOM escapes "&", "<", ">" and the no-break space in text, and "&", the
// double quote and the no-break space in attribute values.
std::string DomText(std::string_view text) {
  static const std::vector<std::pair<std::string_view, std::string_view>> kDom = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", "\xC2\xA0"}};
  return Resolve(text, kDom, true);
}

// The converter writes these four references for the bytes of nodelist values.
std::string PageText(std::string_view text) {
  static const std::vector<std::pair<std::string_view, std::string_view>> kPage = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}};
  return Resolve(text, kPage, false);
}

// The end of the tag that opens at `begin`: its ">" outside quoted attribute values.
std::size_t TagEnd(std::string_view dom, std::size_t begin) {
  bool quoted = false;
  for (std::size_t i = begin + 1; i < dom.size(); ++i) {
    // In <td title="a>b"> the first ">" falls between the quotes and is passed over; the second
    // one ends the tag.
    if (dom[i] == '"') quoted = !quoted;
    if (dom[i] == '>' && !quoted) return i;
  }
  throw std::runtime_error("unterminated tag in the DOM");
}

std::size_t CountOf(std::string_view haystack, std::string_view needle) {
  std::size_t count = 0;
  for (auto at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

}  // namespace

std::vector<DomRow> TableRowsOfDom(std::string_view dom) {
  // Outside style and script elements text never holds a raw "<", so these counts see
  // tags only.
  if (CountOf(dom, "<table") != 1 || CountOf(dom, "</table>") != 1) {
    // Counting also refuses a nested table, whose inner "</table>" would otherwise end the cut
    // below too early.
    throw std::runtime_error("the DOM does not hold exactly one table");
  }
  const std::size_t open = dom.find("<table");
  const std::size_t body = TagEnd(dom, open) + 1;
  const std::string_view table = dom.substr(body, dom.find("</table>") - body);

  std::vector<DomRow> rows;
  // Points into the last row's cells, whose storage can move when a cell is added, so it is set
  // again after each push. Null means that text met now belongs to no cell.
  DomCell* cell = nullptr;
  for (std::size_t i = 0; i < table.size();) {
    if (table[i] != '<') {
      const std::size_t next = std::min(table.find('<', i), table.size());
      const std::string text = DomText(table.substr(i, next - i));
      if (cell != nullptr) {
        // Appends because inline tags split a cell's text: "a<b>b</b>" arrives as "a" and then
        // "b". Tags that match no branch below leave the cell open.
        cell->text += text;
      } else if (text.find_first_not_of(" \t\r\n") != std::string::npos) {
        throw std::runtime_error("text inside the table but outside a cell: " + text);
      }
      i = next;
      continue;
    }
    const std::size_t end = TagEnd(table, i);
    const std::string_view tag = table.substr(i + 1, end - i - 1);
    const bool closing = StartsWith(tag, "/");
    const std::string_view rest = closing ? tag.substr(1) : tag;
    // For the tag td colspan="5" the name is "td" and the attributes keep their leading blank, the
    // form that TableDifferences compares.
    const std::string_view name = rest.substr(0, rest.find_first_of(" \t\n/"));
    if (!closing && name == "tr") {
      rows.emplace_back();
      cell = nullptr;
    } else if (!closing && (name == "td" || name == "th")) {
      if (rows.empty()) throw std::runtime_error("a cell outside a row");
      rows.back().cells.push_back(
          DomCell{std::string(name), std::string(rest.substr(name.size())), ""});
      cell = &rows.back().cells.back();
    } else if (closing && (name == "td" || name == "th" || name == "tr")) {
      cell = nullptr;
    }
    i = end + 1;
  }
  return rows;
}

std::vector<WrittenRow> EntryRowsOfPage(std::string_view page) {
  constexpr std::string_view kRowOpen = "<tr><td>";
  constexpr std::string_view kRowClose = "</td></tr>";
  constexpr std::string_view kCellBreak = "</td><td>";
  constexpr std::string_view kCommentOpen = "<TR><TD colspan=5><center>";
  constexpr std::string_view kCommentClose = "</center></TR></TD>";

  std::vector<WrittenRow> rows;
  for (std::size_t begin = 0; begin < page.size();) {
    const std::size_t end = std::min(page.find("\r\n", begin), page.size());
    const std::string_view line = page.substr(begin, end - begin);
    // After a last line without a line end this lands two past the page's size, which still ends
    // the loop.
    begin = end + 2;
    if (StartsWith(line, kRowOpen) && EndsWith(line, kRowClose)) {
      WrittenRow row;
      // No tail of the opening marker is also a start of the closing one, so the two cannot
      // overlap in a short line and the length cannot wrap.
      std::string_view inner =
          line.substr(kRowOpen.size(), line.size() - kRowOpen.size() - kRowClose.size());
      // Splits before decoding, so that an escaped "&lt;/td&gt;" in a value is not taken for a
      // cell break. Two breaks give three cells, and whatever follows the last break is added
      // after the loop.
      for (std::size_t at; (at = inner.find(kCellBreak)) != std::string_view::npos;) {
        row.cells.push_back(PageText(inner.substr(0, at)));
        inner.remove_prefix(at + kCellBreak.size());
      }
      row.cells.push_back(PageText(inner));
      rows.push_back(std::move(row));
    } else if (StartsWith(line, kCommentOpen) && EndsWith(line, kCommentClose)) {
      const std::string_view inner = line.substr(
          kCommentOpen.size(), line.size() - kCommentOpen.size() - kCommentClose.size());
      rows.push_back(WrittenRow{true, {PageText(inner)}});
    }
  }
  return rows;
}

std::vector<std::string> TableDifferences(const std::vector<DomRow>& dom,
                                          const std::vector<WrittenRow>& written) {
  std::vector<std::string> found;
  // Three written rows need five DOM rows. Returning here keeps front(), back() and dom[i + 1]
  // below within bounds, and avoids reporting every row after a missing one.
  if (dom.size() != written.size() + 2) {
    found.push_back("the browser's table has " + std::to_string(dom.size()) + " rows, the page " +
                    std::to_string(written.size()) + " entry rows plus the column headers and " +
                    "the credit row");
    return found;
  }
  const std::vector<std::string> headers = {"Node Number", "BBS Name", "SysOp Name", "Location",
                                            "Data Number"};
  std::vector<std::string> shown;
  for (const DomCell& cell : dom.front().cells) {
    // A cell with the wrong tag carries that tag in its text, so "<td>Location" fails against
    // "Location" although the words agree.
    shown.push_back(cell.tag == "th" ? cell.text : "<" + cell.tag + ">" + cell.text);
  }
  if (shown != headers) found.push_back("the column-header row differs");
  for (std::size_t i = 0; i < written.size(); ++i) {
    const WrittenRow& expected = written[i];
    const DomRow& row = dom[i + 1];
    const std::string where = "entry row " + std::to_string(i + 1) + ": ";
    const std::size_t cells = expected.comment ? 1 : 5;
    // Both sides are checked because the cell loop below indexes both with the same c.
    if (row.cells.size() != cells || expected.cells.size() != cells) {
      found.push_back(where + std::to_string(row.cells.size()) + " cells in the browser and " +
                      std::to_string(expected.cells.size()) + " in the page instead of " +
                      std::to_string(cells));
      continue;
    }
    // The page writes colspan=5 without quotes; the serialized DOM adds them.
    if (expected.comment && row.cells.front().attributes != " colspan=\"5\"") {
      found.push_back(where + "the comment cell does not span the table");
    }
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      if (row.cells[c].tag != "td" || row.cells[c].text != expected.cells[c]) {
        found.push_back(where + "cell " + std::to_string(c + 1) + " shows '" + row.cells[c].text +
                        "' instead of '" + expected.cells[c] + "'");
      }
    }
  }
  const DomRow& credit = dom.back();
  if (credit.cells.size() != 1 ||
      credit.cells.front().text.find("Tabulon (Version 2.0)") == std::string::npos) {
    found.push_back("the last row is not the credit row");
  }
  return found;
}

}  // namespace tabulon::testing
