// Peak memory (VmHWM) once the 24 frames are decoded and uploaded: in this process, running the host
// through as many event processing calls as the loading makes, and in the real program (run headless for 2 s, then SIGTERM).
// Goal: under 120 MB.
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/bench_support.h"
#include "harness/ChildProcess.h"
#include "runtime/sdl/SdlHost.h"

namespace {

using namespace zolvek;

class FirstFrameForm final : public bench::BenchmarkForm {
 public:
  explicit FirstFrameForm(sdl::SdlHost& host) : host_(host) {}
  long peakKb = -1, rssKb = -1;

  void Form_Activate() override {
    host_.showPicture(host_.imagePicture(1));
    for (int call = 0; call < 23; ++call) host_.doEvents();  // as the loading does: the uploads
    for (int k = 1; k <= 24; ++k) {
      if (!host_.pictureUploaded(k)) std::abort();
    }
    if (host_.decodedBytesKept() != 0) std::abort();  // no decoded pixels beside the textures
    peakKb = harness::statusKilobytes("self", "VmHWM");
    rssKb = harness::statusKilobytes("self", "VmRSS");
    host_.end();
  }

 private:
  sdl::SdlHost& host_;
};

// The real program's VmHWM after 2 s, and how it ended after SIGTERM.
long programPeak(std::string& ending) {
  harness::ChildProcess zolvek({ZOLVEK_EXECUTABLE}, {});
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const long peakKb = harness::statusKilobytes(std::to_string(zolvek.pid()), "VmHWM");
  ending = zolvek.stop(SIGTERM, std::chrono::seconds(5)).describe();
  return peakKb;
}

}  // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  constexpr double kGoalMb = 120;
  {
    sdl::SdlHost host(assets::builtinWindow(), {});
    FirstFrameForm form(host);
    if (host.run(form) != 0 || form.peakKb < 0) return 1;
    std::printf("this process, the 24 frames decoded and uploaded: VmHWM %.1f MB (VmRSS %.1f MB)\n",
                static_cast<double>(form.peakKb) / 1024, static_cast<double>(form.rssKb) / 1024);
  }
  std::string ending;
  const long programKb = programPeak(ending);
  std::printf("zolvek after 2 s, headless:                    VmHWM %.1f MB (after SIGTERM: %s)\n",
              static_cast<double>(programKb) / 1024, ending.c_str());
  const bool met = programKb >= 0 && static_cast<double>(programKb) / 1024 < kGoalMb;
  std::printf("goal < %.0f MB: %s\n", kGoalMb, met ? "met" : "NOT MET");
  return met ? 0 : 1;
}
