// The termination signals SIGTERM, SIGINT and SIGHUP, for a program that runs one SdlHost. While the
// program runs, such a signal asks for the end that the close box gives (status 0), which the host
// carries out at its next event processing. Once an error is being reported, a signal ends the
// process at once with the error status 1, also while the message box waits for its button. SDL shows
// that box from a child process that it forks and waits for; every child forked from the main thread
// is killed with the program, so none outlives it.
#pragma once

namespace zolvek::sdl::termination {

inline constexpr int kErrorStatus = 1;

// Installs the handlers, before SDL starts (SDL then leaves SIGTERM and SIGINT to them) and before any
// other thread or child process exists. Call it once, from the main thread.
void install();

// Whether a termination signal has asked for the end. Async-signal-safe.
bool endRequested();

// From now on a termination signal ends the process with kErrorStatus. Gives whether one had already
// asked for the end: the program should then end without waiting for anyone (no message box).
bool reportingError();

}  // namespace zolvek::sdl::termination
