// Reading the built-in description beside copying its bytes once: the reader walks the records and
// views the pictures in place, so it should cost a small fraction of one copy. Writing it back (which
// copies every picture once) should cost about one copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "assets/BuiltinDescription.h"
#include "bench/MedianReporter.h"
#include "runtime/description/FormDescription.h"

namespace {

void readBuiltin(benchmark::State& state) {
  const auto bytes = zolvek::assets::builtinDescription();
  for (auto _ : state) {
    auto form = zolvek::description::readDescription(bytes);
    benchmark::DoNotOptimize(form.records.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void copyBuiltin(benchmark::State& state) {
  const auto bytes = zolvek::assets::builtinDescription();
  for (auto _ : state) {
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}

void writeBuiltin(benchmark::State& state) {
  const auto form = zolvek::description::readDescription(zolvek::assets::builtinDescription());
  for (auto _ : state) {
    auto bytes = zolvek::description::writeDescription(form);
    benchmark::DoNotOptimize(bytes.data());
  }
}

BENCHMARK(readBuiltin)->Unit(benchmark::kMicrosecond);
BENCHMARK(copyBuiltin)->Unit(benchmark::kMicrosecond);
BENCHMARK(writeBuiltin)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  zolvek::bench::MedianReporter reporter;
  if (!zolvek::bench::runBenchmarks(argc, argv, reporter)) return 1;
  const double read = reporter.time("readBuiltin");
  const double copy = reporter.time("copyBuiltin");
  const double write = reporter.time("writeBuiltin");
  if (read > 0.0 && copy > 0.0) std::printf("read / one copy of the bytes: %.4f\n", read / copy);
  if (write > 0.0 && copy > 0.0) std::printf("write / one copy of the bytes: %.2f\n", write / copy);
  return 0;
}
