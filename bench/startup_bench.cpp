// Start-up: from before SDL starts (host.run()) to the first frame painted, beside decoding the 24
// frames one after another on one core, and beside a start that does not measure the pace of the
// counted loop, measured alternately in one run. The host decodes on all
// cores while SDL starts; the first frame must come at least 4 times sooner than the serial decode.
//
// Two serial figures: the 24 frames decoded into 24 pictures held at once (the host's own result:
// 75 MB of fresh memory, whose first touch costs about as much as the decoding on some machines), and
// the decoding alone, into one reused buffer.
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "runtime/sdl/FrameDecoder.h"
#include "runtime/sdl/Jpeg.h"
#include "runtime/sdl/SdlHost.h"
#include "viewer/Momentum.h"

namespace {

using namespace zolvek;

double serialDecodeMs(const platform::WindowLayout& layout, bool keepAll) {
  const auto start = bench::Clock::now();
  sdl::JpegDecoder decoder;
  std::vector<sdl::PixelImage> pictures(keepAll ? layout.pictures.size() : 1);
  for (std::size_t i = 0; i < layout.pictures.size(); ++i) {
    decoder.decode(layout.pictures[i], pictures[keepAll ? i : 0]);
  }
  return bench::millisecondsSince(start);
}

// The host's decoding alone: all cores, 24 pictures held.
double parallelDecodeMs(const platform::WindowLayout& layout) {
  const auto start = bench::Clock::now();
  sdl::FrameDecoder decoder(layout.pictures,
                                sdl::FrameDecoder::defaultWorkers(layout.pictures.size()));
  std::vector<sdl::PixelImage> pictures;
  while (auto frame = decoder.next()) pictures.push_back(std::move(frame->image));
  return bench::millisecondsSince(start);
}

// The real window Momentum on the host; the first paint that shows a frame stops the run.
double firstFrameMs(const platform::WindowLayout& layout, bool paceMeasured = true) {
  sdl::SdlHost host(layout, {});
  host.setPaceMeasured(paceMeasured);
  viewer::Momentum form(host);
  double ms = -1;
  const auto start = bench::Clock::now();
  host.setPaintObserver([&] {
    if (host.shownPicture() == nullptr) return;
    ms = bench::millisecondsSince(start);
    throw platform::ProgramEnd{};
  });
  if (host.run(form) != 0 || ms < 0) {
    std::fprintf(stderr, "startup_bench: the run failed before the first frame\n");
    std::exit(1);
  }
  return ms;
}

}  // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  const platform::WindowLayout layout = assets::builtinWindow();
  constexpr int kRounds = 9;
  std::vector<double> held, reused, parallel, first, unpaced;
  for (int i = 0; i < kRounds; ++i) {  // alternately, so that all three see the same machine state
    held.push_back(serialDecodeMs(layout, true));
    reused.push_back(serialDecodeMs(layout, false));
    parallel.push_back(parallelDecodeMs(layout));
    first.push_back(firstFrameMs(layout));
    unpaced.push_back(firstFrameMs(layout, false));
  }
  const double h = bench::median(held), r = bench::median(reused), f = bench::median(first);
  std::printf("cores: %u, rounds: %d (medians)\n", std::thread::hardware_concurrency(), kRounds);
  std::printf("serial decode, one core, 24 pictures held: %8.2f ms   ratio to first frame %.2f (goal >= 4): %s\n", h,
              h / f, h / f >= 4 ? "met" : "NOT MET");
  std::printf("serial decode, one core, one buffer reused: %8.2f ms   ratio to first frame %.2f\n", r, r / f);
  std::printf("parallel decode alone, all cores, held:     %8.2f ms\n", bench::median(parallel));
  std::printf("start to first frame painted:               %8.2f ms   (first round %.2f ms)\n", f, first.front());
  std::printf("the same without measuring the pace:        %8.2f ms   (the measurement, made at the first wait: %+.2f ms)\n",
              bench::median(unpaced), f - bench::median(unpaced));
  return h / f >= 4 ? 0 : 1;
}
