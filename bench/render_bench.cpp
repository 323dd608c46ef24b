// Time to make the frames: one frame rendered and encoded, and all 24 as the build makes them, with every
// hardware thread; the rendering and the encoding of one frame are also timed apart, so their shares show.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>

#include "tools/frames/JpegWriter.h"
#include "tools/frames/Renderer.h"
#include "tools/frames/Scene.h"

namespace {

using zolvek::frames::JpegWriter;
using zolvek::frames::Renderer;
using zolvek::frames::RgbImage;

unsigned threads() { return std::max(1u, std::thread::hardware_concurrency()); }

void BM_RenderFrame(benchmark::State& state) {
  const Renderer renderer;
  for (auto _ : state) {
    const RgbImage image = renderer.render(5, threads());
    benchmark::DoNotOptimize(image.pixels.data());
  }
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodeFrame(benchmark::State& state) {
  const RgbImage image = Renderer().render(5, threads());
  for (auto _ : state) {
    const auto jpeg = JpegWriter::encode(image.pixels, image.width, image.height);
    benchmark::DoNotOptimize(jpeg.data());
  }
}
BENCHMARK(BM_EncodeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderAndEncodeFrame(benchmark::State& state) {
  const Renderer renderer;
  for (auto _ : state) {
    const RgbImage image = renderer.render(5, threads());
    const auto jpeg = JpegWriter::encode(image.pixels, image.width, image.height);
    benchmark::DoNotOptimize(jpeg.data());
  }
}
BENCHMARK(BM_RenderAndEncodeFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderAndEncodeAllFrames(benchmark::State& state) {
  const Renderer renderer;
  for (auto _ : state) {
    for (int i = 0; i < zolvek::frames::scene::kFrameCount; ++i) {
      const RgbImage image = renderer.render(i, threads());
      const auto jpeg = JpegWriter::encode(image.pixels, image.width, image.height);
      benchmark::DoNotOptimize(jpeg.data());
    }
  }
}
BENCHMARK(BM_RenderAndEncodeAllFrames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
