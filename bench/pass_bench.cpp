// One pass of the playback loop apart from its wait and the display's synchronisation: Picture1 is
// given a different frame and events are processed with none pending (a paint and a present),
// under the dummy video driver. Goal: under 1 ms.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_support.h"
#include "runtime/sdl/SdlHost.h"

namespace {

using namespace zolvek;

class PassForm final : public bench::BenchmarkForm {
 public:
  explicit PassForm(sdl::SdlHost& host) : host_(host) {}
  std::vector<double> passMs;
  int paints = 0;

  void Form_Activate() override {
    std::vector<platform::PictureRef> frames;
    for (int k = 1; k <= 24; ++k) frames.push_back(host_.imagePicture(k));
    constexpr int kWarmUp = 200, kPasses = 5000;
    passMs.reserve(kPasses);
    for (int i = 0; i < kWarmUp + kPasses; ++i) {
      const auto start = bench::Clock::now();
      if (!host_.showPicture(frames[static_cast<std::size_t>(i % 24)])) std::abort();
      host_.doEvents();
      if (i >= kWarmUp) passMs.push_back(bench::millisecondsSince(start));
    }
    host_.end();
  }

 private:
  sdl::SdlHost& host_;
};

}  // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  sdl::SdlHost host(assets::builtinWindow(), {});
  PassForm form(host);
  host.setPaintObserver([&] { ++form.paints; });
  if (host.run(form) != 0) return 1;
  double mean = 0;
  for (double ms : form.passMs) mean += ms;
  mean /= static_cast<double>(form.passMs.size());
  const double med = bench::median(form.passMs);
  std::printf("passes: %zu, paints: %d\n", form.passMs.size(), form.paints);
  std::printf("pass (showPicture + doEvents: paint + present): mean %.3f ms, median %.3f ms, p99 %.3f ms, max %.3f ms\n",
              mean, med, bench::percentile(form.passMs, 0.99), bench::percentile(form.passMs, 1.0));
  std::printf("goal < 1 ms (median): %s\n", med < 1.0 ? "met" : "NOT MET");
  return med < 1.0 ? 0 : 1;
}
