// Per-function figures for the line reader: the generated nodelist read whole, a
// 32,000-byte line, and an over-long line that fails with 5.

#include <benchmark/benchmark.h>

#include "bench_lists.h"
#include "common/failure.h"
#include "files/text_file_reader.h"
#include "support/fakes.h"
#include "support/memory_file_system.h"

namespace tabulon::bench {
namespace {

void BM_ReadTextLine_Nodelist(benchmark::State& state) {
  MemoryFileSystem files;
  FakeBreakSignals breaks;
  files.AddFile("benchnet.233", ListBytes());
  Text line;
  std::int64_t lines = 0;
  for (auto _ : state) {
    TextFileReader reader = OpenTextFile(files, breaks, "benchnet.233");
    while (!reader.AtTextEnd()) {
      reader.ReadTextLine(line);
      ++lines;
    }
    benchmark::DoNotOptimize(line.data());
  }
  state.SetItemsProcessed(lines);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(ListBytes().size()));
}
BENCHMARK(BM_ReadTextLine_Nodelist)->Unit(benchmark::kMillisecond);

// One line of state.range(0) bytes and CR LF; beyond 32,766 bytes the read fails with 5.
void BM_ReadTextLine_OneLine(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  MemoryFileSystem files;
  FakeBreakSignals breaks;
  files.AddFile("long.txt", std::string(size, 'x') + "\r\n");
  Text line;
  for (auto _ : state) {
    TextFileReader reader = OpenTextFile(files, breaks, "long.txt");
    try {
      reader.ReadTextLine(line);
    } catch (const Failure& failure) {
      if (failure.error() != Error::kIllegalFunctionCall)
        state.SkipWithError("unexpected error number");
    }
    benchmark::DoNotOptimize(line.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(BM_ReadTextLine_OneLine)->Arg(80)->Arg(32000)->Arg(40000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tabulon::bench
