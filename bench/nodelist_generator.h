// Realistic FidoNet nodelists made from a fixed seed, for the benchmark and the page
// test: zones, regions, hosts, hubs and nodes, comments, CR LF and a final 0x1A.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace tabulon::bench {

inline constexpr std::uint64_t kBenchSeed = 0x7AB0102026ull;

// What a generated list holds, and what its page must hold for it.
struct NodelistTally {
  std::int64_t lines = 0;      // nodelist lines, CR LF each; the final 0x1A not counted
  std::int64_t bytes = 0;      // bytes of the file, the 0x1A included
  std::int64_t rows = 0;       // table rows: zones, hosts, plain nodes and ";A " comments
  std::int64_t row_bytes = 0;  // the bytes of those rows in the page, CR LF included
};

// Hands the list to `sink` piece by piece (one line with its CR LF at a time, then the
// 0x1A): `line_count` lines in all, the same bytes for the same seed on every machine,
// line 1 stating the checksum of the rest.
NodelistTally GenerateNodelist(std::int64_t line_count, std::uint64_t seed,
                               const std::function<void(std::string_view)>& sink);

}  // namespace tabulon::bench
