// Per-function figures for DispatchLine with the row builders and the screen: every
// line of the generated nodelist, a 32,000-byte node line, and lines failing with 6.

#include <benchmark/benchmark.h>

#include "bench_lists.h"
#include "bench_platform.h"
#include "common/failure.h"
#include "files/output_writer.h"
#include "run/line_dispatcher.h"

namespace tabulon::bench {
namespace {

void BM_DispatchLine_Nodelist(benchmark::State& state) {
  BenchWorld world;
  CopyHeader(world.session);
  const auto& lines = ListLines();
  for (auto _ : state) {
    for (const std::string& line : lines) {
      world.session.state.CurrentLine.assign(line);
      DispatchLine(world.session, world.progress);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
  state.counters["page_bytes_per_line"] = benchmark::Counter(
      static_cast<double>(world.files.page_bytes()) /
      static_cast<double>(state.iterations() * static_cast<std::int64_t>(lines.size())));
}
BENCHMARK(BM_DispatchLine_Nodelist)->Unit(benchmark::kMillisecond);

// A node line of state.range(0) bytes with all its fields: one long row.
void BM_DispatchLine_LongNode(benchmark::State& state) {
  BenchWorld world;
  CopyHeader(world.session);
  const std::string line = LongNodeLine(static_cast<std::size_t>(state.range(0)), true);
  for (auto _ : state) {
    world.session.state.CurrentLine.assign(line);
    DispatchLine(world.session, world.progress);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DispatchLine_LongNode)->Arg(100)->Arg(32000)->Unit(benchmark::kMicrosecond);

// Lines whose field scans meet no comma: they must fail with 6 in microseconds, not
// after 32,767 growing windows.
void BM_DispatchLine_Overflow(benchmark::State& state, std::string line) {
  BenchWorld world;
  CopyHeader(world.session);
  for (auto _ : state) {
    world.session.state.CurrentLine.assign(line);
    try {
      DispatchLine(world.session, world.progress);
      state.SkipWithError("the line did not fail");
    } catch (const Failure& failure) {
      if (failure.error() != Error::kOverflow) state.SkipWithError("unexpected error number");
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK_CAPTURE(BM_DispatchLine_Overflow, node_name_without_comma, LongNodeLine(32000, false))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DispatchLine_Overflow, zone_number_without_comma,
                  "Zone," + std::string(32000, '1'))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DispatchLine_Overflow, short_node, std::string(",1"))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tabulon::bench
