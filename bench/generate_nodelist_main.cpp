// tabulon_generate_nodelist LINES FILE: writes the benchmark's nodelist of LINES lines
// to FILE and prints what it holds: "lines bytes rows row_bytes".

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "nodelist_generator.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LINES FILE\n", argv[0]);
    return 2;
  }
  const long long lines = std::atoll(argv[1]);
  std::FILE* file = std::fopen(argv[2], "wb");
  if (lines < 0 || file == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  const auto tally = tabulon::bench::GenerateNodelist(
      lines, tabulon::bench::kBenchSeed,
      [file](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), file); });
  if (std::fclose(file) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  std::printf("%lld %lld %lld %lld\n", static_cast<long long>(tally.lines),
              static_cast<long long>(tally.bytes), static_cast<long long>(tally.rows),
              static_cast<long long>(tally.row_bytes));
  return 0;
}
