#include "runtime/values/CountedLoop.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include "runtime/values/RuntimeError.h"

namespace zolvek::values {

namespace {

std::atomic<std::uint32_t> gPaceRounds{0};
thread_local std::uint64_t tAdvances = 0;
// The pending pace's step, empty when none is pending. Set, taken and cleared on the one thread that
// runs the program's loops.
std::function<std::uint32_t()> gPutPaceInForce;

// The pace for a loop that starts now: the one set, or the pending one, put in force first.
std::uint32_t paceForNewLoop() {
  if (gPutPaceInForce) {
    const std::function<std::uint32_t()> putInForce = std::exchange(gPutPaceInForce, nullptr);
    gPaceRounds.store(putInForce(), std::memory_order_relaxed);
  }
  return gPaceRounds.load(std::memory_order_relaxed);
}

// The kinds a counter counts in, narrowest first.
enum class Width : std::uint8_t { Integer, Long, Single, Double };

constexpr double kSingleWholeLimit = 16777216.0;        // 2^24: every whole number up to it is a Single
constexpr double kDoubleWholeLimit = 9007199254740992.0;  // 2^53: the same for a Double

Width widthOf(const Value& v) {
  switch (v.kind()) {
    case Kind::Empty:
    case Kind::Boolean:
    case Kind::Integer:
      return Width::Integer;
    case Kind::Long:
      return Width::Long;
    case Kind::Single:
      return Width::Single;
    case Kind::Double:
      return Width::Double;
    case Kind::Text:
      break;
  }
  raise(ErrorNumber::TypeMismatch);
}

template <typename T>
bool inRange(double x) {
  return x >= static_cast<double>(std::numeric_limits<T>::lowest()) &&
         x <= static_cast<double>(std::numeric_limits<T>::max());
}

// x in the narrowest counting kind, at least `width`, that holds it: a whole x as an Integer or a
// Long while it fits, a Single up to 2^24 (rounded to the nearest Single, as a Single sum is), else a
// Double. Beyond the Double range, or not a number: Overflow.
Value counterValue(double x, Width width) {
  if (width == Width::Integer && inRange<std::int16_t>(x)) return Value::integer(static_cast<std::int16_t>(x));
  if (width <= Width::Long && inRange<std::int32_t>(x)) return Value::longInt(static_cast<std::int32_t>(x));
  if (width <= Width::Single && std::fabs(x) <= kSingleWholeLimit) return Value::single(static_cast<float>(x));
  if (!std::isfinite(x)) raise(ErrorNumber::Overflow);
  return Value::real(x);
}

// The step in the counter's kind, so that the next advances run in place.
Value stepValue(double step, Width width) {
  switch (width) {
    case Width::Integer:
      return Value::integer(static_cast<std::int16_t>(step));
    case Width::Long:
      return Value::longInt(static_cast<std::int32_t>(step));
    case Width::Single:
      return Value::single(static_cast<float>(step));
    case Width::Double:
      return Value::real(step);
  }
  return Value();
}

// Whether another iteration runs: the counter has not passed the end in the step's direction.
bool withinEnd(double counter, bool descending, const Value& end) {
  const double e = toDouble(end);
  return descending ? counter >= e : counter <= e;
}

// Keeps the store of the counter in every call, also when the whole program is optimised as one.
inline void keepStore(Value& counter) { __asm__ __volatile__("" : : "r"(&counter) : "memory"); }

// The pace: `rounds` turns of a loop whose body the compiler must keep, each costing the same.
inline void busyWork(std::uint32_t rounds) {
  for (std::uint32_t i = 0; i < rounds; ++i) __asm__ __volatile__("" : : : "memory");
}

// Adds the step to a counter of kind T in place, when counter and step are of that kind and the sum
// stays where T holds it; nullopt otherwise. Gives whether another iteration runs.
template <typename T>
std::optional<bool> advanceInPlace(Value& counter, const ForLoop& loop) {
  T* c = counter.numberIf<T>();
  const T* s = loop.step.numberIf<T>();
  if (c == nullptr || s == nullptr) return std::nullopt;
  const double next = static_cast<double>(*c) + static_cast<double>(*s);
  if constexpr (std::is_same_v<T, float>) {
    if (!(std::fabs(next) <= kSingleWholeLimit)) return std::nullopt;
  } else if constexpr (std::is_same_v<T, double>) {
    // From 2^53 on, the sum may have been rounded: the general rule checks that the counter grows.
    if (!(std::fabs(next) < kDoubleWholeLimit)) return std::nullopt;
  } else {
    if (!inRange<T>(next)) return std::nullopt;
  }
  *c = static_cast<T>(next);
  keepStore(counter);
  return withinEnd(static_cast<double>(*c), *s < 0, loop.end);
}

}  // namespace

bool forInit(Value& counter, ForLoop& loop, const Value& start, const Value& end, const Value& step) {
  return forInitWithRounds(counter, loop, start, end, step, paceForNewLoop());
}

bool forInitWithRounds(Value& counter, ForLoop& loop, const Value& start, const Value& end, const Value& step,
                       std::uint32_t rounds) {
  // Everything is read before anything is stored: the end or step may be the counter itself.
  const Width width = std::max({widthOf(start), widthOf(end), widthOf(step)});
  const double s = toDouble(start);
  const double e = toDouble(end);
  const double d = toDouble(step);
  loop.end = end.isEmpty() || end.kind() == Kind::Boolean ? Value::integer(static_cast<std::int16_t>(e)) : end;
  counter = counterValue(s, width);
  loop.step = stepValue(d, widthOf(counter));
  loop.rounds = rounds;
  return withinEnd(toDouble(counter), d < 0, loop.end);
}

bool forNext(Value& counter, ForLoop& loop) {
  ++tAdvances;
  busyWork(loop.rounds);
  // One dispatch on the counter's kind, so that an advance costs about the same in every kind.
  std::optional<bool> more;
  switch (counter.kind()) {
    case Kind::Integer:
      more = advanceInPlace<std::int16_t>(counter, loop);
      break;
    case Kind::Long:
      more = advanceInPlace<std::int32_t>(counter, loop);
      break;
    case Kind::Single:
      more = advanceInPlace<float>(counter, loop);
      break;
    case Kind::Double:
      more = advanceInPlace<double>(counter, loop);
      break;
    default:
      break;
  }
  if (more) return *more;
  // The counter widens (or was given another kind since the loop started): the general rule.
  const double step = toDouble(loop.step);
  const double now = toDouble(counter);
  const double next = now + step;
  // Past 2^53 a Double counter may no longer grow by the step: raise, rather than count for ever.
  if (next == now && step != 0) raise(ErrorNumber::Overflow);
  const Width width = std::max(widthOf(counter), widthOf(loop.step));
  counter = counterValue(next, width);
  loop.step = stepValue(step, widthOf(counter));
  keepStore(counter);
  return withinEnd(toDouble(counter), step < 0, loop.end);
}

std::uint64_t advancesCounted() { return tAdvances; }

void setPaceRounds(std::uint32_t rounds) {
  clearPendingPace();
  gPaceRounds.store(rounds, std::memory_order_relaxed);
}

void setPendingPace(std::function<std::uint32_t()> putInForce) { gPutPaceInForce = std::move(putInForce); }

void clearPendingPace() { gPutPaceInForce = nullptr; }
std::uint32_t paceRounds() { return gPaceRounds.load(std::memory_order_relaxed); }

}  // namespace zolvek::values
