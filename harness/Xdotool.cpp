#include "harness/Xdotool.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "harness/ChildProcess.h"

namespace zolvek::harness {

void Xdotool::run(const std::vector<std::string>& commands, std::chrono::milliseconds limit) const {
  // A script file rather than arguments: xdotool reads it line by line (its lines have a length
  // limit, so each command keeps to a line of its own).
  const std::string script = temporaryPath("input.xdo");
  {
    std::ofstream out(script);
    for (const std::string& line : commands) out << line << '\n';
    if (!out) throw std::runtime_error("cannot write " + script);
  }
  SpawnOptions options;
  options.setEnv = {{"DISPLAY", display_}};
  options.outputFile = temporaryPath("xdotool.log");
  std::optional<ExitStatus> status;
  std::string output;
  {
    ChildProcess xdotool({"xdotool", script}, options);
    status = xdotool.waitFor(limit);
    output = xdotool.output();
  }  // killed here when it did not end in time
  std::remove(script.c_str());
  std::remove(options.outputFile.c_str());
  if (!status) throw std::runtime_error("xdotool did not end within " + std::to_string(limit.count()) + " ms");
  if (!status->success()) throw std::runtime_error("xdotool ended with " + status->describe() + ": " + output);
}

}  // namespace zolvek::harness
