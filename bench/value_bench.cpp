// The counted wait that paces the animation, in this process: how long a wait really lasts for each
// kind of end value the window stores, beside 50 ns x (floor(end) + 1); the ratio of the start-up
// wait to the manual-mode wait, measured side by side; what the calibration costs; and the same on
// a machine whose every core is busy with other work.
//
// Goals (quiet machine): each wait within 10% of its target; start-up / manual-mode wait 100 +- 3.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "runtime/values/CountedLoop.h"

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

}  // namespace

int main() {
  std::printf("cores: %u; target: %.0f ns an iteration; medians of %d rounds\n", std::thread::hardware_concurrency(),
              values::kIterationNanoseconds, kRounds);
  const bool quiet = measure("quiet machine (goals apply)", true);
  {
    Load load;
    measure("every core busy with other work (no goal)", false);
  }
  return quiet ? 0 : 1;
}
