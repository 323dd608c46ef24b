#include "runtime/values/PaceCalibration.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <vector>

namespace zolvek::runtime {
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
    bool more = forInitWithRounds(counter, loop, Value::integer(1), Value::longInt(iterations), Value::integer(1), rounds);
    const auto start = Clock::now();
    while (more) more = forNext(counter, loop);
    const std::chrono::duration<double, std::nano> took = Clock::now() - start;
    perAdvance.push_back(took.count() / iterations);
  }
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
  const auto roundsFor = [&](double base, std::uint32_t from) {
    const double want = static_cast<double>(from) + (targetNanoseconds - base) / perRound;
    return static_cast<std::uint32_t>(std::clamp(std::lround(want), 0L, 1L << 20));
  };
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

// ---- PaceMeasurement ---------------------------------------------------------------------------

PaceMeasurement::PaceMeasurement(double targetNanoseconds)
    : thread_([this, targetNanoseconds] { measure(targetNanoseconds); }) {}

PaceMeasurement::~PaceMeasurement() {
  stop_.store(true, std::memory_order_relaxed);
  thread_.join();
}

void PaceMeasurement::measure(double targetNanoseconds) {
  const auto start = Clock::now();
  const PaceCalibration first = calibratePace(targetNanoseconds);
  {
    const std::lock_guard lock(mutex_);
    first_ = first;
  }
  ready_.notify_all();

  // Warm-up: the counting of a wait, in slices of about a millisecond, until the processor has
  // been busy for a moment.
  while (millisecondsSince(start) < kWarmUpMilliseconds) {
    if (stop_.load(std::memory_order_relaxed)) return;
    Value counter;
    ForLoop loop;
    bool more = forInitWithRounds(counter, loop, Value::integer(0), Value::longInt(20000), Value::integer(1), first.rounds);
    while (more) more = forNext(counter, loop);
  }
  std::array<PaceCalibration, 3> warm;
  for (PaceCalibration& c : warm) {
    if (stop_.load(std::memory_order_relaxed)) return;
    c = calibratePace(targetNanoseconds);
  }
  std::sort(warm.begin(), warm.end(), [](const auto& a, const auto& b) { return a.rounds < b.rounds; });
  PaceCalibration correction = warm[1];
  correction.milliseconds = millisecondsSince(start);
  correction.warm = true;
  {
    const std::lock_guard lock(mutex_);
    correction_ = correction;
  }
  ready_.notify_all();
}

PaceCalibration PaceMeasurement::first() {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return first_.has_value(); });
  return *first_;
}

std::optional<PaceCalibration> PaceMeasurement::takeCorrection() {
  const std::lock_guard lock(mutex_);
  if (!correction_ || correctionTaken_) return std::nullopt;
  correctionTaken_ = true;
  return correction_;
}

PaceCalibration PaceMeasurement::waitForCorrection() {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [this] { return correction_.has_value(); });
  correctionTaken_ = true;
  return *correction_;
}

}  // namespace zolvek::runtime
