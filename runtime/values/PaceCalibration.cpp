/*
 * Measures the busy work per counted-loop advance with the steady clock, then keeps it with the
 * thread's CPU time. calibratePace times loops of forInitWithRounds and forNext twice: once bare
 * and once with 256 probe rounds, which gives a cost per round. It then picks rounds for the
 * target and corrects them once. PaceKeeper brackets each wait between resume() and check() and
 * turns advancesCounted() into a per-advance figure. After five spans it hands their median to
 * correctedRounds and calls setPaceRounds when the rounds change.
 */
#include "runtime/values/PaceCalibration.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

namespace zolvek::values {
namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Nanoseconds per advance with `rounds` of busy work: the median of `tries` loops of `iterations`,
// so that neither a thread switch during one try nor one lucky try sets the pace.
double advanceNanoseconds(std::uint32_t rounds, std::int32_t iterations, int tries) {
  std::vector<double> perAdvance;
  for (int t = 0; t < tries; ++t) {
    Value counter;
    ForLoop loop;
    // From 1 to `iterations` by 1, so forNext runs exactly `iterations` times, the last call
    // returning false.
    bool more = forInitWithRounds(counter, loop, Value::integer(1), Value::longInt(iterations), Value::integer(1), rounds);
    const auto start = Clock::now();
    while (more) more = forNext(counter, loop);
    const std::chrono::duration<double, std::nano> took = Clock::now() - start;
    perAdvance.push_back(took.count() / iterations);
  }
  // With 9 tries, index 4 holds the median; nth_element only partly orders the rest.
  std::nth_element(perAdvance.begin(), perAdvance.begin() + tries / 2, perAdvance.end());
  return perAdvance[static_cast<std::size_t>(tries / 2)];
}

}  // namespace

PaceCalibration calibratePace(double targetNanoseconds) {
  constexpr std::int32_t kIterations = 4000;  // about 0.2 ms a try at the target pace
  constexpr int kTries = 9;
  constexpr std::uint32_t kProbeRounds = 256;
  const auto start = Clock::now();

  PaceCalibration c;
  c.bareNanoseconds = advanceNanoseconds(0, kIterations, kTries);
  const double perRound =
      (advanceNanoseconds(kProbeRounds, kIterations, kTries) - c.bareNanoseconds) / kProbeRounds;
  // Example: bare 5 ns, 0.25 ns a round and target 50 give 0 + 45 / 0.25 = 180 rounds. If those
  // 180 then measure 55 ns, the correction gives 180 - 5 / 0.25 = 160.
  const auto roundsFor = [&](double base, std::uint32_t from) {
    const double want = static_cast<double>(from) + (targetNanoseconds - base) / perRound;
    return static_cast<std::uint32_t>(std::clamp(std::lround(want), 0L, 1L << 20));
  };
  // A probe no slower than the bare loop gives no cost per round, so rounds stay 0.
  if (perRound > 0) {
    c.rounds = roundsFor(c.bareNanoseconds, 0);
    // One correction: the cost of a round need not be the same at every count.
    c.paceNanoseconds = advanceNanoseconds(c.rounds, kIterations, kTries);
    c.rounds = roundsFor(c.paceNanoseconds, c.rounds);
  }
  c.paceNanoseconds = advanceNanoseconds(c.rounds, kIterations, kTries);
  c.milliseconds = millisecondsSince(start);
  return c;
}

// ---- Keeping the pace -----------------------------------------------------------------------------

std::uint32_t correctedRounds(std::uint32_t rounds, double bareNanoseconds, double measuredNanoseconds,
                              double targetNanoseconds) {
  // Example: a 50 ns target keeps rounds for 48.5 to 51.5 ns. Rounds 180, bare 5 and measured 60
  // give 180 × 45 / 55 ≈ 147.
  if (std::fabs(measuredNanoseconds - targetNanoseconds) <= kPaceTolerance * targetNanoseconds) return rounds;
  if (rounds == 0 || !(measuredNanoseconds > bareNanoseconds) || targetNanoseconds <= bareNanoseconds) return rounds;
  const double want =
      static_cast<double>(rounds) * (targetNanoseconds - bareNanoseconds) / (measuredNanoseconds - bareNanoseconds);
  return static_cast<std::uint32_t>(std::clamp(std::lround(want), 1L, 1L << 20));
}

namespace {

double threadCpuNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

}  // namespace

// spans_ is cleared once it reaches kWaits, so push_back in check never allocates after this.
PaceKeeper::PaceKeeper(const PaceCalibration& start) : pace_(start) { spans_.reserve(kWaits); }

void PaceKeeper::resume() {
  spanBegun_ = true;
  advances_ = advancesCounted();
  cpuNanoseconds_ = threadCpuNanoseconds();
}

bool PaceKeeper::check() {
  if (!spanBegun_) return false;
  spanBegun_ = false;
  const double cpu = threadCpuNanoseconds();
  const std::uint64_t counted = advancesCounted() - advances_;
  // A short span is dropped but still ends, so check needs a new resume first.
  if (counted < kMinAdvances) return false;
  const double perAdvance = (cpu - cpuNanoseconds_) / static_cast<double>(counted);
  spans_.push_back(perAdvance);
  if (static_cast<int>(spans_.size()) < kWaits) return false;
  std::nth_element(spans_.begin(), spans_.begin() + kWaits / 2, spans_.end());
  const double median = spans_[kWaits / 2];
  spans_.clear();
  // Uses the default target; paceNanoseconds records the median even when the rounds stay.
  const std::uint32_t rounds = correctedRounds(pace_.rounds, pace_.bareNanoseconds, median);
  pace_.paceNanoseconds = median;
  if (rounds == pace_.rounds) return false;
  pace_.rounds = rounds;
  ++corrections_;
  setPaceRounds(rounds);
  return true;
}

}  // namespace zolvek::values
