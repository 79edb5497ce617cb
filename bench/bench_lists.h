// The inputs of the per-function benchmarks: the generated 40,000-line nodelist,
// whole and split into lines, and single lines of a given length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "nodelist_generator.h"

namespace tabulon::bench {

// The 40,000-line list's bytes, CR LF and the final 0x1A included.
inline const std::string& ListBytes() {
  static const std::string bytes = [] {
    std::string all;
    GenerateNodelist(40000, kBenchSeed, [&all](std::string_view piece) { all.append(piece); });
    return all;
  }();
  return bytes;
}

// The same list's lines, without their line ends.
inline const std::vector<std::string>& ListLines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> all;
    std::string_view rest = ListBytes();
    for (auto end = rest.find("\r\n"); end != std::string_view::npos; end = rest.find("\r\n")) {
      all.emplace_back(rest.substr(0, end));
      rest.remove_prefix(end + 2);
    }
    return all;
  }();
  return lines;
}

// A node line of `size` bytes whose system name takes up nearly all of it; with
// `commas` false the name runs to the end of the line with no comma after it.
inline std::string LongNodeLine(std::size_t size, bool commas) {
  const std::string_view head = ",1,";
  const std::string_view tail = ",Some_City,John_Doe,1-555-555-1234,9600,CM";
  const std::size_t name = size - head.size() - (commas ? tail.size() : 0);
  std::string line(head);
  line.append(name, 'N');
  if (commas) line.append(tail);
  return line;
}

}  // namespace tabulon::bench
