// Peak memory (VmHWM) once the 24 frames are decoded and uploaded: in this process, running the host
// through as many event processing calls as the loading makes, and in the real program (run headless for 2 s, then SIGTERM).
// Goal: under 120 MB.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/bench_support.h"
#include "runtime/SdlHost.h"
#include "runtime/TexturePicture.h"

extern char** environ;

namespace {

using namespace zolvek;

class FirstFrameForm final : public bench::BenchmarkForm {
 public:
  explicit FirstFrameForm(runtime::SdlHost& host) : host_(host) {}
  long peakKb = -1, rssKb = -1;

  void Form_Activate() override {
    host_.showPicture(host_.imagePicture(1));
    for (int call = 0; call < 23; ++call) host_.doEvents();  // as the loading does: the uploads
    for (int k = 1; k <= 24; ++k) {
      if (!dynamic_cast<const runtime::TexturePicture&>(*host_.imagePicture(k)).uploaded()) std::abort();
    }
    peakKb = bench::statusKilobytes("self", "VmHWM");
    rssKb = bench::statusKilobytes("self", "VmRSS");
    host_.end();
  }

 private:
  runtime::SdlHost& host_;
};

// The real program's VmHWM after `seconds`, and its exit status after SIGTERM.
bool programPeak(long& peakKb, int& exitStatus) {
  char* argv[] = {const_cast<char*>(ZOLVEK_EXECUTABLE), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, ZOLVEK_EXECUTABLE, nullptr, nullptr, argv, environ) != 0) return false;
  std::this_thread::sleep_for(std::chrono::seconds(2));
  peakKb = bench::statusKilobytes(std::to_string(pid), "VmHWM");
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

}  // namespace

int main() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  constexpr double kGoalMb = 120;
  {
    runtime::SdlHost host(bench::builtinLayout(), {});
    FirstFrameForm form(host);
    if (host.run(form) != 0 || form.peakKb < 0) return 1;
    std::printf("this process, the 24 frames decoded and uploaded: VmHWM %.1f MB (VmRSS %.1f MB)\n",
                static_cast<double>(form.peakKb) / 1024, static_cast<double>(form.rssKb) / 1024);
  }
  long programKb = -1;
  int exitStatus = -1;
  if (!programPeak(programKb, exitStatus)) {
    std::fprintf(stderr, "memory_bench: cannot start %s\n", ZOLVEK_EXECUTABLE);
    return 1;
  }
  std::printf("zolvek after 2 s, headless:                    VmHWM %.1f MB (exit status after SIGTERM: %d)\n",
              static_cast<double>(programKb) / 1024, exitStatus);
  const bool met = programKb >= 0 && static_cast<double>(programKb) / 1024 < kGoalMb;
  std::printf("goal < %.0f MB: %s\n", kGoalMb, met ? "met" : "NOT MET");
  return met ? 0 : 1;
}
