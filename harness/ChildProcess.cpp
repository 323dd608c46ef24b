/*
 * Starts a command as a child process with a chosen environment, standard streams and descriptors,
 * and tracks it until it is reaped. The constructor prepares every string and pointer array before
 * fork, because the child may only make async-signal-safe calls until exec. running reaps without
 * blocking and caches the result in status_. waitFor polls running, stop and the destructor
 * escalate to SIGKILL, and runCommand wraps the whole for a single timed run.
 */
#include "harness/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace zolvek::harness {

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kPollInterval{5};

// An inherited variable is dropped when setEnv replaces it or unsetEnv names it, and setEnv's
// entries are appended afterwards, so a name in both lists still ends up set. An entry with no '='
// counts its whole text as the name.
std::vector<std::string> childEnvironment(const SpawnOptions& options) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const std::string name = text.substr(0, text.find('='));
    const bool replaced = options.setEnv.contains(name);
    const bool removed = std::ranges::find(options.unsetEnv, name) != options.unsetEnv.end();
    if (!replaced && !removed) env.push_back(text);
  }
  for (const auto& [name, value] : options.setEnv) env.push_back(name + "=" + value);
  return env;
}

// The pointers alias the strings' buffers and end with the nullptr that exec needs, so the strings
// must not change while the pointers are in use.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Runs in the child between fork and exec: only async-signal-safe calls. Never returns.
[[noreturn]] void execChild(pid_t parent, const char* input, const char* output,
                            const std::vector<std::pair<int, int>>& passFds, const std::vector<int>& closeFds,
                            char* const* argv, char* const* envp) {
  // Dies with the test: a test process that is killed (a time limit) leaves nothing running.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
  // Both files are opened close-on-exec, but the dup2 copies on 0, 1 and 2 do not keep that flag,
  // so only the copies reach the new program.
  const int in = open(input, O_RDONLY | O_CLOEXEC);
  const int out = open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
  // This runs after the standard streams are set up, so a pair whose child number is 0, 1 or 2
  // replaces that stream.
  for (const auto& [parentFd, childFd] : passFds) {
    if (dup2(parentFd, childFd) < 0) _exit(127);
  }
  // Closing comes last, so a listed 2 leaves the child without stderr even though it was just
  // duplicated.
  for (const int fd : closeFds) close(fd);
  // The signal mask and dispositions that the test process may have changed go back to the defaults.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // exec only returns on failure, which is reported as 127, like the failures of the earlier
  // steps.
  execvpe(argv[0], argv, envp);
  _exit(127);
}

}  // namespace

std::string ExitStatus::describe() const {
  return exited ? "exit " + std::to_string(code) : "signal " + std::to_string(signal);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const SpawnOptions& options)
    : outputFile_(options.outputFile) {
  if (argv.empty()) throw std::invalid_argument("ChildProcess: empty command");
  // Everything the child needs is made before the fork: it may only make async-signal-safe calls.
  const char* input = options.inputFile.empty() ? "/dev/null" : options.inputFile.c_str();
  const char* output = options.outputFile.empty() ? "/dev/null" : options.outputFile.c_str();
  std::vector<std::string> args = argv;
  std::vector<std::string> env = childEnvironment(options);
  std::vector<char*> argPointers = pointers(args);
  std::vector<char*> envPointers = pointers(env);
  // Taken before fork so the child can compare it with getppid and exit if the test process died
  // before prctl took effect.
  const pid_t parent = getpid();

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed for " + argv[0] + ": " + std::strerror(errno));
  if (pid_ == 0) {
    execChild(parent, input, output, options.passFds, options.closeFds, argPointers.data(), envPointers.data());
  }
}

ChildProcess::~ChildProcess() {
  // Only a child that has not been reaped is stopped: SIGKILL, then up to 5 s before a blocking
  // wait.
  if (pid_ > 0 && !status_) stop(SIGKILL, std::chrono::milliseconds(5000));
}

void ChildProcess::reap(int rawStatus) {
  ExitStatus s;
  s.exited = WIFEXITED(rawStatus);
  s.code = s.exited ? WEXITSTATUS(rawStatus) : 0;
  s.signal = WIFSIGNALED(rawStatus) ? WTERMSIG(rawStatus) : 0;
  status_ = s;
}

bool ChildProcess::running() {
  if (status_) return false;
  int raw = 0;
  // WNOHANG gives 0 while the child runs; any error other than ECHILD, such as EINTR, also counts
  // as still running.
  const pid_t r = waitpid(pid_, &raw, WNOHANG);
  if (r == pid_) {
    reap(raw);
    return false;
  }
  if (r < 0 && errno == ECHILD) {  // reaped elsewhere: nothing to wait for any more
    // describe shows this placeholder as "signal 0", and success() is false for it.
    status_ = ExitStatus{false, 0, 0};
    return false;
  }
  return true;
}

// Polls every 5 ms until the deadline. A limit of zero still checks once, and the result may be
// the ECHILD placeholder.
std::optional<ExitStatus> ChildProcess::waitFor(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (running()) {
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
  return status_;
}

ExitStatus ChildProcess::stop(int signal, std::chrono::milliseconds grace) {
  if (running()) {
    kill(pid_, signal);
    // Once the grace runs out, SIGKILL cannot be caught, so a blocking waitpid follows. If that
    // fails too, the default ExitStatus is returned.
    if (!waitFor(grace)) {
      kill(pid_, SIGKILL);
      int raw = 0;
      if (waitpid(pid_, &raw, 0) == pid_) reap(raw);
    }
  }
  return status_.value_or(ExitStatus{});
}

std::string ChildProcess::output() const {
  if (outputFile_.empty()) return {};
  // Each call reads the whole file from its start, so a child that is still writing may show only
  // part of its text.
  std::ifstream in(outputFile_, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

ExitStatus runCommand(const std::vector<std::string>& argv, const SpawnOptions& options,
                      std::chrono::milliseconds limit) {
  ChildProcess child(argv, options);
  if (const auto status = child.waitFor(limit)) return *status;
  // Stopping here sets the status, so the destructor does nothing more while the exception
  // propagates.
  child.stop(SIGKILL, std::chrono::milliseconds(5000));
  throw std::runtime_error(argv[0] + " did not end within " + std::to_string(limit.count()) + " ms");
}

long statusKilobytes(const std::string& pid, const std::string& field) {
  std::ifstream status("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // Matches "<field>:" as a prefix. stol skips the whitespace and stops at " kB", so "VmRSS:
    // 1234 kB" gives 1234.
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

std::string temporaryPath(const std::string& stem) {
  static std::atomic<int> counter{0};
  const char* dir = std::getenv("TMPDIR");
  const std::string base = (dir != nullptr && *dir != '\0') ? dir : "/tmp";
  // The process id tells processes apart, and the atomic counter tells apart the calls within one
  // process, even from several threads.
  return base + "/zolvek-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + stem;
}

}  // namespace zolvek::harness
