// A wait as the window makes one: a counted loop from 0 by 1 that makes `iterations` advances, with
// the pace in force (or pending) when it starts. Gives the busy work per advance it counted with.
#pragma once

#include <cstdint>

#include "runtime/values/CountedLoop.h"
#include "runtime/values/Value.h"

namespace zolvek::doubles {

inline std::uint32_t countedWait(std::int32_t iterations) {  // 1 <= iterations
  values::Value counter;
  values::ForLoop loop;
  for (bool more = values::forInit(counter, loop, values::Value::integer(0), values::Value::longInt(iterations - 1),
                                   values::Value::integer(1));
       more; more = values::forNext(counter, loop)) {
  }
  return loop.rounds;
}

}  // namespace zolvek::doubles
