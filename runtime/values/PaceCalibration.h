// The pace of the counted loop on this machine: how much busy work makes one advance last its target
// (kIterationNanoseconds), measured with a clock apart from the loop. The loop itself only counts.
//
// A processor that has been idle runs slowly for its first milliseconds of work, and cores do not all
// run at the same speed at every moment. A measurement made once finds too few rounds then, and the
// pace it gives would be too fast for the whole run. So the first figure (calibratePace) is checked
// while the program runs against the time the waits' own thread spends counting (PaceKeeper), and
// corrected when it drifts.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/values/CountedLoop.h"

namespace zolvek::values {

// What a calibration found on this machine.
struct PaceCalibration {
  std::uint32_t rounds = 0;    // busy work per advance that makes an iteration last the target
  double bareNanoseconds = 0;  // one advance without busy work
  double paceNanoseconds = 0;  // one advance with `rounds`, as measured last
  double milliseconds = 0;     // how long the calibration took
};

// Measures how much busy work makes one advance of a counted loop last `targetNanoseconds`, by
// timing short loops with a clock: the median of several tries, so that neither a thread switch
// during one try nor one lucky try sets the pace. Changes nothing: the caller passes `rounds` to
// setPaceRounds. Takes a few milliseconds; safe to run on any thread.
PaceCalibration calibratePace(double targetNanoseconds = kIterationNanoseconds);

// The rounds that bring one advance to `targetNanoseconds`, given that advances with `rounds` of busy
// work took `measuredNanoseconds` and without any `bareNanoseconds`: the busy work scaled by the
// ratio of what it should take to what it took. `rounds` as it is when the measurement is within
// kPaceTolerance of the target, or tells nothing (no rounds, or not above the bare advance).
inline constexpr double kPaceTolerance = 0.03;
std::uint32_t correctedRounds(std::uint32_t rounds, double bareNanoseconds, double measuredNanoseconds,
                              double targetNanoseconds = kIterationNanoseconds);

// Keeps the pace at its target while the program runs, on the thread that runs the waits: the time
// that thread spends on the processor from resume() to check() (its CPU time, which a busy machine
// does not inflate by taking the processor away) over the advances it counted meanwhile.
// Every kWaits spans of at least kMinAdvances advances, the median puts new rounds in force when it
// drifted. So a pace measured on a processor still slow from idling, or on another core than the
// one that counts, is corrected within the first few waits. The waits themselves only count.
class PaceKeeper {
 public:
  static constexpr std::uint64_t kMinAdvances = 100000;  // 5 ms at the target: the span is mostly counting
  static constexpr int kWaits = 5;

  explicit PaceKeeper(const PaceCalibration& start);
  // Begins a span: the waits count from here (at the end of an event call).
  void resume();
  // Ends the span (at the start of the next event call); true when it changed the pace, which is in
  // force for the loops started from then on. Without a span begun, does nothing.
  bool check();
  // The pace in force: the calibration, then each correction (paceNanoseconds: the median measured).
  const PaceCalibration& pace() const { return pace_; }
  int corrections() const { return corrections_; }

 private:
  PaceCalibration pace_;
  bool spanBegun_ = false;
  double cpuNanoseconds_ = 0;   // the thread's CPU time at resume()
  std::uint64_t advances_ = 0;  // advancesCounted() then
  std::vector<double> spans_;   // nanoseconds per advance of the spans since the last correction
  int corrections_ = 0;
};

}  // namespace zolvek::values
