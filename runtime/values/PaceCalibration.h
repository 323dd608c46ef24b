// The pace of the counted loop on this machine: how much busy work makes one advance last its target
// (kIterationNanoseconds), measured with a clock apart from the loop. The loop itself only counts.
//
// A processor that has been idle runs slowly for its first milliseconds of work. A measurement made
// then finds too few rounds, and the pace it gives is too fast for the whole run. So a measurement
// on its own thread (PaceMeasurement) gives a first figure at once, keeps its processor busy for a
// moment, and measures again: the correction, made on a warm processor.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "runtime/values/CountedLoop.h"

namespace zolvek::runtime {

// What a calibration found on this machine.
struct PaceCalibration {
  std::uint32_t rounds = 0;    // busy work per advance that makes an iteration last the target
  double bareNanoseconds = 0;  // one advance without busy work
  double paceNanoseconds = 0;  // one advance with `rounds`, as measured last
  double milliseconds = 0;     // how long the calibration took (the correction: from the start)
  bool warm = false;           // the correction, measured after the warm-up
};

// Measures how much busy work makes one advance of a counted loop last `targetNanoseconds`, by
// timing short loops with a clock: the median of several tries, so that neither a thread switch
// during one try nor one lucky try sets the pace. Changes nothing: the caller passes `rounds` to
// setPaceRounds. Takes a few milliseconds; safe to run on any thread.
PaceCalibration calibratePace(double targetNanoseconds = kIterationNanoseconds);

// The pace measured on a thread of its own: first once at once, then, after counting at that pace for
// kWarmUpMilliseconds, the correction, the median of three measurements on the warm processor.
// Changes nothing itself: the host puts the figures in force.
class PaceMeasurement {
 public:
  static constexpr double kWarmUpMilliseconds = 100;

  explicit PaceMeasurement(double targetNanoseconds = kIterationNanoseconds);
  ~PaceMeasurement();  // stops the measuring, and waits for its thread
  PaceMeasurement(const PaceMeasurement&) = delete;
  PaceMeasurement& operator=(const PaceMeasurement&) = delete;

  // The first figure; waits for it (a few milliseconds from the start).
  PaceCalibration first();
  // The correction once it is made, the first time it is asked for; nullopt before and after.
  std::optional<PaceCalibration> takeCorrection();
  // Waits for the correction and gives it (for benchmarks; takes it as takeCorrection does).
  PaceCalibration waitForCorrection();

 private:
  void measure(double targetNanoseconds);

  std::mutex mutex_;
  std::condition_variable ready_;
  std::optional<PaceCalibration> first_;
  std::optional<PaceCalibration> correction_;
  bool correctionTaken_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;  // last: started once the rest is in place
};

}  // namespace zolvek::runtime
