// The counted loop, For counter = start To end Step step, and the pace of its iterations.
//
// Rules:
//  - End and step are taken once, by forInit, into the loop; later changes of the originals do not
//    count. forInit stores start into the counter, even when no iteration runs, and says whether a
//    first iteration runs; forNext adds the step and says whether another runs. An iteration runs
//    while counter <= end for a step of 0 or more (a step of 0 counts forever once it starts), while
//    counter >= end for a negative step. The counter is compared with the end as stored, fraction
//    included.
//  - The counter counts in the widest kind of start, end and step (Integer < Long < Single < Double;
//    Empty and Boolean count as Integer), and widens when its next value would not fit that kind
//    exactly: an Integer counter past 32,767 goes on as a Long, a Long past its range as a Double, a
//    Single past 2^24 (beyond which a Single no longer holds every whole number) as a Double. So a
//    loop from 0 by 1 to any end makes floor(end) + 1 iterations. A counter that would pass the
//    Double range, or that no longer grows by its step (past 2^53 for a step of 1), raises Overflow.
//    Text raises Type mismatch.
//  - Pace: every advance (forNext) also does a fixed amount of busy work, the same for every
//    iteration of a loop, chosen by the host for this machine (setPaceRounds) and taken by forInit.
//    The loop is the program's only time base: no sleep, timer or clock is involved, and the work
//    can't be folded away by the compiler. Without a pace set, an advance does its arithmetic only.
//    The pace is measured, and kept, with clocks outside the waits (PaceCalibration.h); a wait
//    itself never reads a clock or sleeps: it counts.
//  - forNext is out of line and stores the counter on every call, and allocates nothing.
#pragma once

#include <cstdint>
#include <functional>

#include "runtime/values/Value.h"

namespace zolvek::values {

// The loop's own values, kept between iterations.
struct ForLoop {
  Value end;
  Value step;                 // in the counter's kind
  std::uint32_t rounds = 0;   // busy work per advance
};

bool forInit(Value& counter, ForLoop& loop, const Value& start, const Value& end, const Value& step);
bool forNext(Value& counter, ForLoop& loop);

// The time one iteration of a counted loop lasts on every machine once the host has set the pace.
inline constexpr double kIterationNanoseconds = 50.0;

// The busy work per advance for loops started from now on; 0 (the start value) for none.
void setPaceRounds(std::uint32_t rounds);
std::uint32_t paceRounds();

// A pace still being measured. The host hands over the step that puts it in force; the first loop
// that starts while it is pending runs that step, on the loop's own thread, and counts with the
// rounds it gives (also set as the pace for the loops after it). So no loop ever counts before the
// pace is known, however early it starts. Cleared by setPaceRounds and clearPendingPace. The pending
// pace is set, cleared and taken on one thread, the one that runs the program's loops.
void setPendingPace(std::function<std::uint32_t()> putInForce);
void clearPendingPace();

// The advances (forNext calls) counted so far on the calling thread: what the pace's keeper sets
// beside the time the thread spent.
std::uint64_t advancesCounted();

// forInit with `rounds` of busy work per advance, whatever the pace set or pending: for measuring it.
bool forInitWithRounds(Value& counter, ForLoop& loop, const Value& start, const Value& end, const Value& step,
                       std::uint32_t rounds);

}  // namespace zolvek::values
