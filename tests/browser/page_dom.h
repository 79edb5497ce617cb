// The table of a page as a browser built it, read back from the DOM that headless
// Chromium dumps, and the entry rows as the converter wrote them into the page file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tabulon::testing {

struct DomCell {
  std::string tag;         // "td" or "th"
  std::string attributes;  // as serialized, e.g. ` colspan="5"`
  std::string text;        // the cell's text content, character references resolved
};

struct DomRow {
  std::vector<DomCell> cells;
};

// The rows of the one table in a serialized DOM. Throws std::runtime_error when the dump
// holds no table, more than one, or text inside the table but outside its cells.
std::vector<DomRow> TableRowsOfDom(std::string_view dom);

// A zone, host, node or comment row of the page file, with each cell's text as a reader
// of the page should see it: the four references the converter writes resolved.
struct WrittenRow {
  bool comment = false;            // one cell across the table
  std::vector<std::string> cells;  // five cells, or the comment's one
};

// Every entry row among the page's lines, in page order.
std::vector<WrittenRow> EntryRowsOfPage(std::string_view page);

// Where the browser's table departs from the rows written: the column-header row, then
// one DOM row per written row with the same texts in five cells (one across the table
// for a comment), then the credit row, and nothing else. Empty when they agree.
std::vector<std::string> TableDifferences(const std::vector<DomRow>& dom,
                                          const std::vector<WrittenRow>& written);

}  // namespace tabulon::testing
