// Figures from a real X screen, measured from outside the process as a user meets them: the real
// program beside the floor of its stack (zolvek_bare_sdl: the same window and renderer, one frame)
// and two of Debian's picture viewers on the same frames (feh on frame 0, gifview playing the 24
// frames as an animated GIF). Each run gets a private Xvfb screen of its own; the programs take turns
// within each round, and every one is timed the same way:
//
//   - launch to frame 0 visible: from just before the fork until a picture of the program's window,
//     taken with XGetImage, shows frame 0 where the program draws it;
//   - frames per second shown: the changes of the picture over a fixed span (the span starts once
//     frame 0 is visible), polling the window as fast as the server hands out pictures. A change is
//     another frame identified, or another colour of the window's top-left pixel: the bare program
//     shows frame 0 only and tells its presents apart by the grey it clears the window to, which
//     shows there; zolvek has Picture1's border there, the same in every present;
//   - peak memory: VmHWM of /proc/<pid>/status, read once that span is over (about 3 s in);
//   - for zolvek, frames per second again after the pointer moves to the middle of Picture1's inner
//     area (0.5 s after the move).
//
// A picture identifies a frame when its mean absolute difference from the decoded JPEG frame, over a
// grid of every fourth pixel of the visible area, is within a quarter of the smallest difference
// between two frames. gifview shows the frames through a 256-colour palette, so its pictures are held
// to the looser half of that difference: the largest bound that still leaves a single nearest frame.
//
// Goals: launch to frame 0 at most 1.10 x the bare program's; peak memory at most the bare program's
// plus 1.1 x 24 x 1024 x 768 x 4 bytes; at the start 10 to 22 frames a second, after a pointer move
// at least 40. Medians over the rounds. Beside them, zolvek_unmeasured_pace (the same program with its
// pace left unmeasured) shows what measuring the pace costs the launch.
//
// With --idle-launches N, only zolvek is launched, N times, each after 2 s in which the bench does
// nothing (its screen already up): the start rate of each launch, and whether every one is within
// 20% of their median. A processor left idle runs slowly at first, which the pace must not follow.
//
// Usage: xscreen_bench [--rounds N] [--seconds S]    (defaults: 7 rounds, spans of 3 s)
//        xscreen_bench --idle-launches N [--seconds S]
// Exit status: 0 when every goal is met, 1 when one is missed, 2 when zolvek or the bare program could
// not be measured, 77 when there is no Xvfb.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "harness/ChildProcess.h"
#include "harness/FrameMatcher.h"
#include "harness/ViewerProcess.h"
#include "harness/XSession.h"
#include "harness/Xdotool.h"
#include "runtime/sdl/Jpeg.h"

namespace {

using namespace zolvek;
using namespace std::chrono_literals;
using harness::XSession;
using harness::XWindow;
using Clock = std::chrono::steady_clock;

constexpr double kLaunchGoal = 1.10;                                    // x the bare program's
constexpr double kMemoryAllowance = 1.1 * 24 * 1024 * 768 * 4;          // bytes above the bare program's
constexpr double kStartFpsLow = 10, kStartFpsHigh = 22, kMovedFpsLow = 40;
constexpr int kGifDelay = 5;                // hundredths of a second a GIF frame stays: 20 frames a second
constexpr auto kFrameZeroLimit = 20s;       // a run that shows no frame 0 by then fails
constexpr auto kSettle = 500ms;             // after the pointer move, before counting
constexpr double kMiB = 1024.0 * 1024.0;
constexpr auto kIdleBeforeLaunch = 2s;      // --idle-launches
constexpr double kIdleSpread = 0.20;        // each start rate within this of the median

double secondsBetween(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// ---- Telling frames apart, fast enough to keep up with the screen ----------------------------------

// The 24 frames on a grid of every fourth pixel of every fourth row of the area the program's window
// shows (1014 x 741 pixels from the frame's top-left corner): 47,000 points, three channels each.
class FrameSamples {
 public:
  static constexpr int kStride = 4;
  static constexpr int kColumns = (harness::kVisibleWidth + kStride - 1) / kStride;
  static constexpr int kRows = (harness::kVisibleHeight + kStride - 1) / kStride;

  explicit FrameSamples(const harness::FrameMatcher& frames) {
    for (int f = 0; f < 24; ++f) samples_[static_cast<std::size_t>(f)] = sample(frames.frame(f), 0, 0);
    closestPair_ = std::numeric_limits<double>::infinity();
    for (std::size_t a = 0; a < 24; ++a) {
      for (std::size_t b = a + 1; b < 24; ++b) closestPair_ = std::min(closestPair_, distance(samples_[a], samples_[b]));
    }
  }

  double closestPair() const { return closestPair_; }

  // The grid of `picture`, a frame's top-left pixel sitting at (left, top); empty when the picture
  // does not reach over the whole area.
  static std::vector<std::uint8_t> sample(const sdl::PixelImage& picture, int left, int top) {
    std::vector<std::uint8_t> out;
    if (left < 0 || top < 0 || picture.width < left + harness::kVisibleWidth ||
        picture.height < top + harness::kVisibleHeight) {
      return out;
    }
    out.reserve(static_cast<std::size_t>(kColumns) * kRows * 3);
    for (int y = 0; y < harness::kVisibleHeight; y += kStride) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          picture.pixels.data() + static_cast<std::size_t>(top + y) * static_cast<std::size_t>(picture.pitch()));
      for (int x = 0; x < harness::kVisibleWidth; x += kStride) {
        const std::uint32_t p = row[left + x];
        out.push_back(static_cast<std::uint8_t>(p >> 16));
        out.push_back(static_cast<std::uint8_t>(p >> 8));
        out.push_back(static_cast<std::uint8_t>(p));
      }
    }
    return out;
  }

  // Mean absolute difference of the channels, 0 to 255.
  static double distance(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += static_cast<std::uint64_t>(std::abs(int{a[i]} - int{b[i]}));
    return static_cast<double>(sum) / static_cast<double>(a.size());
  }
  double distanceTo(const std::vector<std::uint8_t>& grid, int frame) const {
    return distance(grid, samples_[static_cast<std::size_t>(frame)]);
  }

  // The frame within `bound` of `grid` (bound below half the closest pair: at most one can be), trying
  // `hint` and the frames after it first; -1 when there is none.
  int identify(const std::vector<std::uint8_t>& grid, double bound, int hint) const {
    if (grid.empty()) return -1;
    const int first = hint < 0 ? 0 : hint;
    for (int i = 0; i < 24; ++i) {
      const int f = (first + i) % 24;
      if (distanceTo(grid, f) <= bound) return f;
    }
    return -1;
  }

 private:
  std::array<std::vector<std::uint8_t>, 24> samples_;
  double closestPair_ = 0;
};

// ---- The programs ---------------------------------------------------------------------------------

struct Program {
  std::string name;
  std::vector<std::string> argv;
  int left = 0, top = 0;            // where the frame's top-left pixel sits in the window
  int windowWidth = 0, windowHeight = 0;  // the window looked for is at least this large
  bool palette = false;             // shows the frames through a GIF's palette: the looser bound
  bool movePointer = false;         // zolvek: counted again after a pointer move
  std::string note;                 // printed beside its figures
  std::string skipped;              // why it does not run; "" when it does
};

struct Count {
  double fps = 0;
  double pollsPerSecond = 0;
  int unidentified = 0;  // pictures that showed no frame (taken while one was being drawn)
};

struct Run {
  std::string failure;  // "" when measured
  double frameZeroMs = 0;
  double frameZeroDistance = 0;
  double peakMiB = 0;
  double peakAtSeconds = 0;  // when VmHWM was read, from the launch
  Count start, moved;
};

bool onPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

class Bench {
 public:
  Bench(std::chrono::milliseconds span, const platform::WindowLayout& window)
      : span_(span), samples_(harness::FrameMatcher::builtin()), window_(window) {}

  double bound(const Program& p) const { return samples_.closestPair() / (p.palette ? 2 : 4); }
  double closestPair() const { return samples_.closestPair(); }

  // One launch on a fresh screen, `idle` after the screen is up; `full` false: only until frame 0
  // shows (a warm-up).
  Run measure(const Program& p, bool full, std::chrono::milliseconds idle = 0ms) {
    Run run;
    XSession x;
    const harness::Xdotool input(x.display());
    // The pointer waits off the window, wherever the window is: a window that appears under it
    // would take that as a move.
    input.moveTo(XSession::kScreenWidth - 1, XSession::kScreenHeight - 1);
    std::this_thread::sleep_for(idle);

    harness::SpawnOptions options;
    options.setEnv = {{"DISPLAY", x.display()}, {"SDL_VIDEODRIVER", "x11"}};
    options.unsetEnv = {"WAYLAND_DISPLAY"};
    options.outputFile = harness::temporaryPath("xscreen-program.log");
    const auto launched = Clock::now();
    harness::ChildProcess child(p.argv, options);
    try {
      const std::optional<XWindow> window = frameZero(x, child, p, launched, run);
      if (window && full) {
        run.start = count(x, *window, p);
        run.peakAtSeconds = secondsBetween(launched, Clock::now());
        run.peakMiB = static_cast<double>(harness::statusKilobytes(std::to_string(child.pid()), "VmHWM")) / 1024;
        if (run.peakMiB <= 0) run.failure = "ended before its peak memory was read";
        if (p.movePointer && run.failure.empty()) {
          const harness::WindowGeometry g = x.geometry(*window);
          const platform::PixelRect inner = window_.inner();
          input.moveTo(g.x + inner.x + inner.w / 2, g.y + inner.y + inner.h / 2);
          std::this_thread::sleep_for(kSettle);
          run.moved = count(x, *window, p);
        }
      }
    } catch (const std::exception& e) {
      run.failure = e.what();
    }
    if (!child.running() && run.failure.empty()) run.failure = "ended by itself";
    if (!run.failure.empty()) {
      const std::string output = child.output();
      if (const auto status = child.status()) run.failure += " (" + status->describe() + ")";
      if (!output.empty()) run.failure += "; its output: " + output.substr(0, 600);
    }
    child.stop(SIGTERM, 2s);
    std::remove(options.outputFile.c_str());
    return run;
  }

 private:
  // Polls until the window shows frame 0; records the time and the distance. nullopt on failure.
  std::optional<XWindow> frameZero(XSession& x, harness::ChildProcess& child, const Program& p,
                                   Clock::time_point launched, Run& run) {
    std::optional<XWindow> window;
    const auto deadline = launched + kFrameZeroLimit;
    while (Clock::now() < deadline) {
      if (!child.running()) {
        run.failure = "ended before frame 0 showed";
        return std::nullopt;
      }
      if (!window) window = x.findMappedWindow(p.windowWidth, p.windowHeight, 0ms);
      if (window) {
        x.screenshot(*window, picture_);
        const auto grid = FrameSamples::sample(picture_, p.left, p.top);
        if (!grid.empty()) {
          const double d = samples_.distanceTo(grid, 0);
          if (d <= bound(p)) {
            run.frameZeroMs = std::chrono::duration<double, std::milli>(Clock::now() - launched).count();
            run.frameZeroDistance = d;
            return window;
          }
        }
      }
      std::this_thread::sleep_for(1ms);  // the server is left free between looks, for every program alike
    }
    run.failure = window ? "its window showed no frame 0 within the limit" : "no window within the limit";
    return std::nullopt;
  }

  Count count(XSession& x, XWindow window, const Program& p) {
    Count c;
    int last = -1, changes = 0, polls = 0;
    std::uint32_t lastCorner = 0;
    const auto start = Clock::now();
    const auto end = start + span_;
    while (Clock::now() < end) {
      x.screenshot(window, picture_);
      ++polls;
      const int f = samples_.identify(FrameSamples::sample(picture_, p.left, p.top), bound(p), last);
      if (f < 0) {
        ++c.unidentified;
        continue;
      }
      const std::uint32_t corner = picture_.rgb(0, 0);
      if (last >= 0 && (f != last || corner != lastCorner)) ++changes;
      last = f;
      lastCorner = corner;
    }
    const double seconds = secondsBetween(start, Clock::now());
    c.fps = changes / seconds;
    c.pollsPerSecond = polls / seconds;
    return c;
  }

  std::chrono::milliseconds span_;
  FrameSamples samples_;
  platform::WindowLayout window_;
  sdl::PixelImage picture_;  // reused by every look
};

// ---- Figures ---------------------------------------------------------------------------------------

struct Series {
  std::vector<double> values;
  double median() const { return bench::median(values); }
  // "median (lowest to highest)" with `decimals` places.
  std::string text(int decimals) const {
    if (values.empty()) return "-";
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.*f (%.*f to %.*f)", decimals, median(), decimals, *low, decimals, *high);
    return buffer;
  }
};

struct Figures {
  Series frameZeroMs, frameZeroDistance, peakMiB, peakAt, startFps, startPolls, startUnidentified, movedFps,
      movedPolls, movedUnidentified;
  int failures = 0;
  std::string lastFailure;

  void add(const Run& r, bool moved) {
    if (!r.failure.empty()) {
      ++failures;
      lastFailure = r.failure;
      return;
    }
    frameZeroMs.values.push_back(r.frameZeroMs);
    frameZeroDistance.values.push_back(r.frameZeroDistance);
    peakMiB.values.push_back(r.peakMiB);
    peakAt.values.push_back(r.peakAtSeconds);
    startFps.values.push_back(r.start.fps);
    startPolls.values.push_back(r.start.pollsPerSecond);
    startUnidentified.values.push_back(r.start.unidentified);
    if (moved) {
      movedFps.values.push_back(r.moved.fps);
      movedPolls.values.push_back(r.moved.pollsPerSecond);
      movedUnidentified.values.push_back(r.moved.unidentified);
    }
  }
};

// Writes the 24 frames of the built-in description as frame00.jpg ... frame23.jpg (the very bytes the
// program shows), and the animated GIF for gifview when asked.
std::string writeFrames(const std::filesystem::path& dir, const platform::WindowLayout& window) {
  for (std::size_t i = 0; i < window.pictures.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%02zu.jpg", i);
    std::ofstream out(dir / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(window.pictures[i].data()),
              static_cast<std::streamsize>(window.pictures[i].size()));
    if (!out) throw std::runtime_error("cannot write " + (dir / name).string());
  }
  return (dir / "frame00.jpg").string();
}

std::string makeGif(const std::filesystem::path& dir, std::size_t frames, std::string& why) {
  std::vector<std::string> argv{"convert", "-delay", std::to_string(kGifDelay), "-loop", "0"};
  for (std::size_t i = 0; i < frames; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%02zu.jpg", i);
    argv.push_back((dir / name).string());
  }
  const std::string gif = (dir / "frames.gif").string();
  argv.push_back(gif);
  harness::SpawnOptions options;
  options.outputFile = (dir / "convert.log").string();
  const harness::ExitStatus status = harness::runCommand(argv, options, 300s);
  if (!status.success() || !std::filesystem::exists(gif)) {
    why = "ImageMagick's convert could not make the GIF (" + status.describe() + ")";
    return {};
  }
  return gif;
}

void usage() {
  std::fprintf(stderr, "usage: xscreen_bench [--rounds N] [--seconds S]\n       xscreen_bench --idle-launches N [--seconds S]\n");
}

// --idle-launches: zolvek's start rate in `launches` launches, each after kIdleBeforeLaunch of rest.
int idleLaunches(Bench& bench, const Program& zolvek, int launches) {
  std::printf("zolvek launched %d times, each after %.0f s in which the bench rests\n", launches,
              std::chrono::duration<double>(kIdleBeforeLaunch).count());
  Series rates;
  for (int i = 0; i < launches; ++i) {
    const Run r = bench.measure(zolvek, true, kIdleBeforeLaunch);
    if (!r.failure.empty()) {
      std::printf("launch %2d: FAILED: %s\n", i + 1, r.failure.c_str());
      return 2;
    }
    rates.values.push_back(r.start.fps);
    std::printf("launch %2d: frame 0 after %6.1f ms, %5.1f frames/s at the start (%3.0f looks/s, %d pictures in "
                "between frames)\n",
                i + 1, r.frameZeroMs, r.start.fps, r.start.pollsPerSecond, r.start.unidentified);
    std::fflush(stdout);
  }
  const double median = rates.median();
  const auto [low, high] = std::minmax_element(rates.values.begin(), rates.values.end());
  const double spread = std::max(median - *low, *high - median) / median;
  const bool met = spread <= kIdleSpread;
  std::printf("\nstart rate: median %.1f frames/s, %.1f to %.1f: every launch within %.0f%% of the median (goal "
              "%.0f%%): %s\n",
              median, *low, *high, spread * 100, kIdleSpread * 100, met ? "met" : "NOT MET");
  return met ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 7;
  int idleLaunchCount = 0;
  double spanSeconds = 3;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--rounds" || arg == "--seconds" || arg == "--idle-launches") && i + 1 < argc) {
      const double value = std::atof(argv[++i]);
      if (value <= 0) {
        usage();
        return 2;
      }
      if (arg == "--rounds") rounds = static_cast<int>(value);
      else if (arg == "--idle-launches") idleLaunchCount = static_cast<int>(value);
      else spanSeconds = value;
    } else {
      usage();
      return 2;
    }
  }
  if (!onPath("Xvfb")) {
    std::printf("xscreen_bench: skipped: no Xvfb (scripts/setup --bench installs it)\n");
    return 77;
  }

  const platform::WindowLayout window = assets::builtinWindow();
  const std::filesystem::path dir = harness::temporaryPath("xscreen");
  std::filesystem::create_directories(dir);
  struct RemoveDir {
    std::filesystem::path dir;
    ~RemoveDir() {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  } removeDir{dir};
  const std::string frameZeroFile = writeFrames(dir, window);

  // zolvek and the bare program draw the frame inside Picture1's border; feh (a window the size of
  // the picture) and gifview (a window the size of the GIF) at their window's corner.
  const platform::PixelRect inner = window.inner();
  std::vector<Program> programs{
      {"zolvek", {harness::viewerExecutable()}, inner.x, inner.y, window.clientWidth, window.clientHeight, false, true,
       "", ""},
      {"bare SDL2", {ZOLVEK_BARE_SDL}, inner.x, inner.y, window.clientWidth, window.clientHeight, false, false, "", ""},
      {"unmeasured", {ZOLVEK_UNMEASURED_PACE}, inner.x, inner.y, window.clientWidth, window.clientHeight, false, false,
       "zolvek with its pace left unmeasured (the counted loop at its bare speed)", ""},
      {"feh", {"feh", "--geometry", "1024x768+0+0", frameZeroFile}, 0, 0, 1024, 768, false, false, "one still picture",
       ""},
      {"gifview", {}, 0, 0, 1024, 768, true, false,
       "the 24 frames as a GIF at " + std::to_string(100 / kGifDelay) + " frames a second (delay " +
           std::to_string(kGifDelay) + "/100 s)",
       ""},
  };
  constexpr std::size_t kZolvek = 0, kBare = 1, kUnmeasured = 2, kFeh = 3, kGifview = 4;
  Bench bench(std::chrono::milliseconds(static_cast<long>(spanSeconds * 1000)), window);
  if (idleLaunchCount > 0) {
    Program zolvek = programs[kZolvek];
    zolvek.movePointer = false;
    return idleLaunches(bench, zolvek, idleLaunchCount);
  }

  if (!onPath("feh")) programs[kFeh].skipped = "feh is not installed (scripts/setup --bench)";
  if (!onPath("gifview")) {
    programs[kGifview].skipped = "gifview is not installed (gifsicle; scripts/setup --bench)";
  } else if (!onPath("convert")) {
    programs[kGifview].skipped = "ImageMagick's convert is not installed (scripts/setup --bench)";
  } else {
    std::printf("making the GIF of the 24 frames with ImageMagick ...\n");
    std::fflush(stdout);
    std::string why;
    const std::string gif = makeGif(dir, window.pictures.size(), why);
    if (gif.empty()) programs[kGifview].skipped = why;
    else programs[kGifview].argv = {"gifview", "-a", gif};
  }

  std::printf("frames told apart: closest two frames %.2f apart (mean absolute difference, 0 to 255); a picture "
              "shows a frame within %.2f of it, %.2f for gifview's palette\n",
              bench.closestPair(), bench.closestPair() / 4, bench.closestPair() / 2);

  std::vector<std::size_t> running;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    if (programs[i].skipped.empty()) running.push_back(i);
    else std::printf("%s: skipped: %s\n", programs[i].name.c_str(), programs[i].skipped.c_str());
  }

  // A warm-up launch of each (files in the page cache, fonts and drivers loaded), not counted.
  for (const std::size_t i : running) {
    const Run warm = bench.measure(programs[i], false);
    std::printf("warm-up %-9s: %s\n", programs[i].name.c_str(),
                warm.failure.empty() ? "frame 0 shown" : warm.failure.c_str());
    std::fflush(stdout);
  }

  std::vector<Figures> figures(programs.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < running.size(); ++k) {  // each round starts with the next program
      const std::size_t i = running[(k + static_cast<std::size_t>(round)) % running.size()];
      const Program& p = programs[i];
      const Run r = bench.measure(p, true);
      figures[i].add(r, p.movePointer);
      if (!r.failure.empty()) {
        std::printf("round %d %-9s: FAILED: %s\n", round + 1, p.name.c_str(), r.failure.c_str());
      } else {
        std::printf("round %d %-9s: frame 0 after %6.1f ms, VmHWM %6.1f MiB, %5.1f frames/s (%3.0f looks/s)", round + 1,
                    p.name.c_str(), r.frameZeroMs, r.peakMiB, r.start.fps, r.start.pollsPerSecond);
        if (p.movePointer) {
          std::printf(", after a move %5.1f frames/s (%3.0f looks/s)", r.moved.fps, r.moved.pollsPerSecond);
        }
        std::printf("\n");
      }
      std::fflush(stdout);
    }
  }

  // ---- Report ----
  std::printf("\nmedians of %d rounds (lowest to highest); frames per second over %.1f s spans\n", rounds, spanSeconds);
  for (const std::size_t i : running) {
    const Program& p = programs[i];
    const Figures& f = figures[i];
    std::printf("%s%s%s\n", p.name.c_str(), p.note.empty() ? "" : ": ", p.note.c_str());
    if (f.failures > 0) std::printf("  %d run(s) FAILED, the last: %s\n", f.failures, f.lastFailure.c_str());
    if (f.frameZeroMs.values.empty()) continue;
    std::printf("  launch to frame 0 visible  %s ms\n", f.frameZeroMs.text(1).c_str());
    std::printf("  frame 0's difference       %s (bound %.2f)\n", f.frameZeroDistance.text(2).c_str(),
                bench.bound(p));
    std::printf("  peak memory (VmHWM)        %s MiB, read %s s after the launch\n", f.peakMiB.text(1).c_str(),
                f.peakAt.text(2).c_str());
    std::printf("  frames per second shown    %s, looking %s times a second, %s pictures in between frames\n",
                f.startFps.text(1).c_str(), f.startPolls.text(0).c_str(),
                f.startUnidentified.text(0).c_str());
    if (p.movePointer) {
      std::printf("  the same after a move      %s, looking %s times a second, %s pictures in between frames\n",
                  f.movedFps.text(1).c_str(), f.movedPolls.text(0).c_str(),
                  f.movedUnidentified.text(0).c_str());
    }
  }

  const Figures& zolvek = figures[kZolvek];
  const Figures& bare = figures[kBare];
  const Figures& unmeasured = figures[kUnmeasured];
  if (zolvek.frameZeroMs.values.empty() || bare.frameZeroMs.values.empty()) {
    std::printf("\nzolvek or the bare program could not be measured: no goals to compare\n");
    return 2;
  }
  bool allMet = true;
  auto goal = [&](bool met) {
    allMet = allMet && met;
    return met ? "met" : "NOT MET";
  };
  const double launchRatio = zolvek.frameZeroMs.median() / bare.frameZeroMs.median();
  const double extraBytes = (zolvek.peakMiB.median() - bare.peakMiB.median()) * kMiB;
  const double startFps = zolvek.startFps.median(), movedFps = zolvek.movedFps.median();
  std::printf("\nlaunch to frame 0, zolvek / bare SDL2:   %.3f (%.1f / %.1f ms); goal at most %.2f: %s\n", launchRatio,
              zolvek.frameZeroMs.median(), bare.frameZeroMs.median(), kLaunchGoal, goal(launchRatio <= kLaunchGoal));
  if (!unmeasured.frameZeroMs.values.empty()) {
    std::printf("  beside it, with the pace unmeasured:    %.3f (%.1f ms); zolvek / unmeasured %.3f\n",
                unmeasured.frameZeroMs.median() / bare.frameZeroMs.median(), unmeasured.frameZeroMs.median(),
                zolvek.frameZeroMs.median() / unmeasured.frameZeroMs.median());
  }
  std::printf("peak memory, zolvek - bare SDL2:       %.1f MiB (%.1f - %.1f), %.3f x the allowance of 1.1 x 24 x "
              "1024 x 768 x 4 bytes (%.1f MiB); goal at most 1: %s\n",
              extraBytes / kMiB, zolvek.peakMiB.median(), bare.peakMiB.median(), extraBytes / kMemoryAllowance,
              kMemoryAllowance / kMiB, goal(extraBytes <= kMemoryAllowance));
  std::printf("zolvek's frames per second at the start: %.1f; goal %.0f to %.0f: %s\n", startFps, kStartFpsLow,
              kStartFpsHigh, goal(startFps >= kStartFpsLow && startFps <= kStartFpsHigh));
  std::printf("zolvek's frames per second after a move: %.1f; goal at least %.0f: %s\n", movedFps, kMovedFpsLow,
              goal(movedFps >= kMovedFpsLow));
  if (zolvek.failures > 0 || bare.failures > 0) {
    std::printf("some runs of zolvek or the bare program FAILED (above)\n");
    return 2;
  }
  return allMet ? 0 : 1;
}
