// A child process of a test or benchmark: its output sent to a file, waited for with a time limit, and
// killed when the owner lets go of it while it still runs, or when the test process dies (never left
// behind).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zolvek::harness {

struct ExitStatus {
  bool exited = false;  // ended by exit(); else killed by `signal`
  int code = 0;         // the exit status when `exited`
  int signal = 0;       // the signal when not `exited`
  std::string describe() const;  // "exit 0", "signal 9"
  bool success() const { return exited && code == 0; }
};

struct SpawnOptions {
  // Variables set (or replaced) in the child's environment; the rest is inherited.
  std::map<std::string, std::string> setEnv;
  std::vector<std::string> unsetEnv;
  // The child's stdout and stderr go to this file (created anew); /dev/null when empty.
  std::string outputFile;
  // The child's stdin comes from this file; /dev/null when empty.
  std::string inputFile;
  // The child inherits these extra descriptors: {parent fd, fd number in the child}.
  std::vector<std::pair<int, int>> passFds;
  // Descriptors closed in the child before it starts, as a launcher may leave them (2: no stderr).
  std::vector<int> closeFds;
};

class ChildProcess {
 public:
  // Starts `argv[0]` (searched in PATH when it holds no slash). Throws std::runtime_error when it
  // cannot fork; a program that cannot be started ends with status 127.
  ChildProcess(const std::vector<std::string>& argv, const SpawnOptions& options);
  ~ChildProcess();  // kills (SIGKILL) and reaps a child that still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool running();  // reaps the child when it has ended

  // Waits until the child ends or `limit` passes; nullopt when it still runs.
  std::optional<ExitStatus> waitFor(std::chrono::milliseconds limit);
  // Sends `signal`, then waits up to `grace`; SIGKILL after that. Gives the final status.
  ExitStatus stop(int signal, std::chrono::milliseconds grace);

  std::optional<ExitStatus> status() const { return status_; }
  const std::string& outputFile() const { return outputFile_; }
  std::string output() const;  // what the child wrote so far ("" without an output file)

 private:
  void reap(int rawStatus);

  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
  std::string outputFile_;
};

// Runs a command to its end within `limit` (killed after it); throws std::runtime_error when it
// does not end in time.
ExitStatus runCommand(const std::vector<std::string>& argv, const SpawnOptions& options,
                      std::chrono::milliseconds limit);

// A field of /proc/<pid>/status in kB ("VmRSS", "VmHWM"); `pid` may be "self". -1 when there is none.
long statusKilobytes(const std::string& pid, const std::string& field);

// A file name in the temporary directory that no other process of this machine uses:
// <TMPDIR or /tmp>/zolvek-test-<pid>-<counter>-<stem>.
std::string temporaryPath(const std::string& stem);

}  // namespace zolvek::harness
