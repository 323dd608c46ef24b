// The counted wait that paces the animation, in this process: how long a wait really lasts for each
// kind of end value the window stores, beside 50 ns x (floor(end) + 1); the ratio of the start-up
// wait to the manual-mode wait, measured side by side; what the calibration costs; and the same on
// a machine whose every core is busy with other work. Then the pace as the program keeps it, each
// time after 2 s of rest: the calibration's figure, the figure the keeper corrects it to over the
// first waits (PaceKeeper), and a start-up wait at it beside its target.
//
// Goals (quiet machine): each wait within 10% of its target; start-up / manual-mode wait 100 +- 3.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "runtime/values/CountedLoop.h"
#include "runtime/values/PaceCalibration.h"

namespace {

using namespace zolvek;
using values::Value;

struct EndCase {
  const char* name;
  Value end;
  double iterations;  // floor(end) + 1
};

const EndCase kCases[] = {
    {"Long 1,000,000 (start-up)", values::i4(1000000), 1000001.0},
    {"Integer 10,000 (manual mode)", values::i2(10000), 10001.0},
    {"Single 13,324.785 (far corner)", values::r4(13324.785f), 13325.0},
};
constexpr int kRounds = 15;

// One wait as the window makes it: For counter = 0 To end Step 1 with an empty body.
double waitMs(const Value& end) {
  const auto start = bench::Clock::now();
  Value counter;
  values::ForLoop loop;
  for (bool more = values::forInit(counter, loop, values::i2(0), end, values::i2(1)); more;
       more = values::forNext(counter, loop)) {
  }
  return bench::millisecondsSince(start);
}

// Busy threads on every core, for as long as the object lives.
class Load {
 public:
  Load() {
    for (unsigned i = 0; i < std::thread::hardware_concurrency(); ++i) {
      threads_.emplace_back([this] {
        volatile double x = 1.0;
        while (!stop_.load(std::memory_order_relaxed)) x = x * 1.0000001 + 1e-9;
      });
    }
  }
  ~Load() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }
  Load(const Load&) = delete;
  Load& operator=(const Load&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

// Calibrates, measures every wait kRounds times (interleaved), prints; true when the goals hold.
// Without `goals` the figures are printed alone.
bool measure(const char* situation, bool goals) {
  const values::PaceCalibration pace = values::calibratePace();
  values::setPaceRounds(pace.rounds);
  std::printf("\n%s\n", situation);
  std::printf("calibration: %.2f ms; %u rounds of busy work per iteration; one iteration %.2f ns bare, %.2f ns "
              "paced\n",
              pace.milliseconds, pace.rounds, pace.bareNanoseconds, pace.paceNanoseconds);

  std::vector<std::vector<double>> times(std::size(kCases));
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t i = 0; i < std::size(kCases); ++i) times[i].push_back(waitMs(kCases[i].end));
  }
  bool met = true;
  std::vector<double> medians;
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const double ms = bench::median(times[i]);
    const double target = values::kIterationNanoseconds * kCases[i].iterations / 1e6;
    const double ratio = ms / target;
    const bool within = std::fabs(ratio - 1.0) <= 0.10;
    met = met && within;
    medians.push_back(ms);
    std::printf("  wait to %-32s %9.3f ms  target %8.3f ms  ratio %.3f%s\n", kCases[i].name, ms, target, ratio,
                goals ? (within ? " (goal 0.90-1.10): met" : " (goal 0.90-1.10): NOT MET") : "");
  }
  const double ratio = medians[0] / medians[1];
  const bool ratioMet = std::fabs(ratio - 100.0) <= 3.0;
  std::printf("  start-up wait / manual-mode wait: %.2f (counts: %.2f%s\n", ratio,
              kCases[0].iterations / kCases[1].iterations,
              goals ? (ratioMet ? "; goal 100 +- 3): met" : "; goal 100 +- 3): NOT MET") : ")");
  values::setPaceRounds(0);
  return met && ratioMet;
}

// kPauses times: 2 s of rest, then the pace as the program keeps it: the calibration, then
// kWaits start-up waits, each checked by the keeper as the host checks it between waits; the last
// wait timed beside its target. Before that, calibratePace() back to back.
void afterRest() {
  constexpr int kPauses = 5;
  constexpr int kWaits = 15;
  std::printf("\ncalibratePace() back to back:");
  for (int i = 0; i < kPauses; ++i) std::printf(" %u", values::calibratePace().rounds);
  std::printf(" rounds\n");
  std::printf("each after 2 s of rest: the calibration, then %d start-up waits with the pace kept between them:\n",
              kWaits);
  for (int i = 0; i < kPauses; ++i) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const values::PaceCalibration first = values::calibratePace();
    values::setPaceRounds(first.rounds);
    values::PaceKeeper keeper(first);
    double last = 0;
    for (int w = 0; w < kWaits; ++w) {
      keeper.resume();
      last = waitMs(kCases[0].end);
      keeper.check();
    }
    values::setPaceRounds(0);
    std::printf("  calibration %4u rounds (%.1f ns as it measured), %.1f ms   kept: %4u rounds after %d correction(s) "
                "(%.1f ns measured last)   the last wait %.1f ms (%.2f x its target)\n",
                first.rounds, first.paceNanoseconds, first.milliseconds, keeper.pace().rounds, keeper.corrections(),
                keeper.pace().paceNanoseconds, last,
                last / (values::kIterationNanoseconds * kCases[0].iterations / 1e6));
  }
}

}  // namespace

int main() {
  std::printf("cores: %u; target: %.0f ns an iteration; medians of %d rounds\n", std::thread::hardware_concurrency(),
              values::kIterationNanoseconds, kRounds);
  const bool quiet = measure("quiet machine (goals apply)", true);
  {
    Load load;
    measure("every core busy with other work (no goal)", false);
  }
  afterRest();
  return quiet ? 0 : 1;
}
