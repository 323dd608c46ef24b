// What the host benchmarks share: the built-in window (assets::builtinWindow), timing helpers, a form whose handlers do nothing.
#pragma once

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "assets/BuiltinDescription.h"
#include "runtime/Platform.h"

namespace zolvek::bench {

using Clock = std::chrono::steady_clock;

inline double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}


inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

inline double percentile(std::vector<double> v, double p) {  // 0 <= p <= 1
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// A window whose activation is the benchmark: the input handlers do nothing.
class BenchmarkForm : public platform::FormEvents {
 public:
  void Picture1_KeyPress(std::int16_t&) override {}
  void Picture1_MouseMove(std::int16_t, std::int16_t, float, float) override {}
  void Picture1_Click() override {}
  void Picture1_DblClick() override {}

 protected:
  ~BenchmarkForm() = default;
};

}  // namespace zolvek::bench
