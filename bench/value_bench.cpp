// The counted loop that paces the animation: time per count for each kind of end value the window
// stores, and the ratio of the two Long ends measured side by side (a linear wait gives about 100).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/MedianReporter.h"
#include "runtime/Value.h"

namespace {

using zolvek::runtime::ForLoop;
using zolvek::runtime::Value;

struct EndCase {
  const char* name;
  Value end;
  double counts;  // iterations of one wait: floor(end) + 1
};

const std::vector<EndCase>& endCases() {
  static const std::vector<EndCase> cases = {
      {"Long10000", zolvek::runtime::i4(10000), 10001.0},
      {"Long1000000", zolvek::runtime::i4(1000000), 1000001.0},
      {"Integer10000", zolvek::runtime::i2(10000), 10001.0},
      {"Single13324.785", zolvek::runtime::r4(13324.785f), 13325.0},
  };
  return cases;
}

// One wait: For counter = 0 To end Step 1 with an empty body.
void countedWait(benchmark::State& state) {
  const EndCase& c = endCases()[static_cast<std::size_t>(state.range(0))];
  const Value start = zolvek::runtime::i2(0);
  const Value step = zolvek::runtime::i2(1);
  for (auto _ : state) {
    Value counter;
    ForLoop loop;
    for (bool more = zolvek::runtime::forInit(counter, loop, start, c.end, step); more;
         more = zolvek::runtime::forNext(counter, loop)) {
    }
    benchmark::DoNotOptimize(counter);
  }
  state.SetLabel(c.name);
  state.counters["per_count"] =
      benchmark::Counter(c.counts, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(countedWait)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  zolvek::bench::MedianReporter reporter;
  if (!zolvek::bench::runBenchmarks(argc, argv, reporter)) return 1;
  const double shortWait = reporter.time("Long10000");
  const double longWait = reporter.time("Long1000000");
  if (shortWait > 0.0 && longWait > 0.0) {
    std::printf("wait to Long 1,000,000 / wait to Long 10,000: %.1f (counts: %.1f)\n", longWait / shortWait,
                1000001.0 / 10001.0);
  }
  return 0;
}
