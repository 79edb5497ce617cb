// Per-function figures for AppendOutputLine: one typical row, and one of 32,000 bytes,
// appended to a page whose bytes are counted and dropped.

#include <benchmark/benchmark.h>

#include <string>

#include "bench_platform.h"
#include "files/output_writer.h"

namespace tabulon::bench {
namespace {

void BM_AppendOutputLine(benchmark::State& state) {
  BenchWorld world;
  world.CopyHeader();
  const std::string row =
      state.range(0) == 0 ? std::string(
                                "<tr><td>2:2410/5</td><td>Silent Chat BBS</td><td>Mary Major</td>"
                                "<td>South Wales UK</td><td>44-29-555-1234</td></tr>")
                          : std::string(static_cast<std::size_t>(state.range(0)), 'r');
  for (auto _ : state) {
    world.session.state.OutLine.assign(row);
    AppendOutputLine(world.session.page, world.session.state.OutLine);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(row.size() + 2));
}
BENCHMARK(BM_AppendOutputLine)->Arg(0)->Arg(32000);

}  // namespace
}  // namespace tabulon::bench
