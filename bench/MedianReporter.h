// A console reporter that also keeps each benchmark's real time per iteration (the median when
// repeated), by function name and by label, so a benchmark can print ratios measured in one run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace zolvek::bench {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  MedianReporter() : ConsoleReporter(OO_Tabular) {}  // no colour codes: the output is kept in files

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
        time_[run.run_name.function_name] = run.GetAdjustedRealTime();
        if (!run.report_label.empty()) time_[run.report_label] = run.GetAdjustedRealTime();
      }
    }
  }
  // The time of the benchmark with this function name or label; 0 when it did not run.
  double time(const std::string& name) const {
    const auto it = time_.find(name);
    return it == time_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> time_;
};

// Runs the benchmarks that the command line selects into `reporter`; false for an unknown argument.
inline bool runBenchmarks(int argc, char** argv, MedianReporter& reporter) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return true;
}

}  // namespace zolvek::bench
