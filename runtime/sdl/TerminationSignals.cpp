#include "runtime/sdl/TerminationSignals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace zolvek::sdl::termination {
namespace {

// Only lock-free atomics are touched in the handler.
std::atomic<bool> endAsked{false};
std::atomic<bool> reporting{false};
static_assert(std::atomic<bool>::is_always_lock_free);

std::atomic<pid_t> programPid{0};

void onSignal(int) {
  if (reporting.load()) _exit(kErrorStatus);
  endAsked.store(true);
}

// Runs in every child forked by this process (SDL's message box): it gets SIGKILL when the thread that
// forked it ends, which for the main thread is the end of the program. A program that ended before
// this ran is no longer the parent.
void dieWithTheProgram() {
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != programPid.load()) _exit(kErrorStatus);
}

}  // namespace

void install() {
  programPid.store(getpid());
  if (const int error = pthread_atfork(nullptr, nullptr, dieWithTheProgram); error != 0) {
    throw std::runtime_error(std::string("cannot watch the termination signals: pthread_atfork failed: ") +
                             std::strerror(error));
  }
  struct sigaction action {};
  action.sa_handler = onSignal;
  action.sa_flags = SA_RESTART;
  sigfillset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    if (sigaction(signal, &action, nullptr) != 0) {
      throw std::runtime_error(std::string("cannot watch the termination signals: sigaction failed: ") +
                               std::strerror(errno));
    }
  }
}

bool endRequested() { return endAsked.load(); }

bool reportingError() {
  reporting.store(true);
  return endAsked.load();
}

}  // namespace zolvek::sdl::termination
