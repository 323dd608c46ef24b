/*
 * Starts the program under test as a child of the X session and observes it only through pictures
 * of its window matched against the built-in frames. Every observation goes through look(), which
 * takes a screenshot of the window and asks the shared FrameMatcher for the nearest frame. frame,
 * waitForFrame, watch, watchChanges and staysOn all poll look() and keep only identified matches.
 * waitForWindow has to succeed before look or screenPoint, since window_ stays 0 until then.
 */
#include "harness/ViewerProcess.h"

#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

namespace zolvek::harness {

namespace {

using Clock = std::chrono::steady_clock;

SpawnOptions viewerOptions(const XSession& x, const std::map<std::string, std::string>& env,
                           const std::string& output) {
  SpawnOptions options;
  options.setEnv = env;
  // Assigned after copying `env`, so these two override any entry of the same name there;
  // WAYLAND_DISPLAY is removed so the child sees only the session's X display.
  options.setEnv["DISPLAY"] = x.display();
  options.setEnv["SDL_VIDEODRIVER"] = "x11";
  options.unsetEnv = {"WAYLAND_DISPLAY"};
  options.outputFile = output;
  return options;
}

}  // namespace

std::string viewerExecutable() {
  // An empty value counts as unset, falling back to the path fixed at build time.
  if (const char* path = std::getenv("ZOLVEK_E2E_EXECUTABLE"); path != nullptr && *path != '\0') return path;
  return ZOLVEK_HARNESS_EXECUTABLE;
}

ViewerProcess::ViewerProcess(XSession& x, const std::map<std::string, std::string>& env)
    : x_(x),
      process_({viewerExecutable()}, viewerOptions(x, env, temporaryPath("zolvek.log"))),
      input_(x.display()) {}

ViewerProcess::~ViewerProcess() {
  process_.stop(SIGKILL, milliseconds(5000));
  std::remove(process_.outputFile().c_str());
}

bool ViewerProcess::waitForWindow(milliseconds limit) {
  const auto found = x_.findWindow(process_.pid(), limit);
  if (!found) return false;
  window_ = *found;
  x_.focus(window_);
  return true;
}

FrameMatch ViewerProcess::look() { return FrameMatcher::builtin().match(x_.screenshot(window_)); }

std::optional<int> ViewerProcess::frame(milliseconds limit) {
  return waitForFrame([](int) { return true; }, limit);
}

std::optional<int> ViewerProcess::waitForFrame(const std::function<bool(int)>& wanted, milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  // A do-while, so even a zero limit takes one picture; 2 ms pass between pictures.
  do {
    const FrameMatch m = look();
    if (m.identified && wanted(m.frame)) return m.frame;
    std::this_thread::sleep_for(milliseconds(2));
  } while (Clock::now() < deadline);
  return std::nullopt;
}

std::vector<int> ViewerProcess::watch(milliseconds span) {
  std::vector<int> seen;
  const auto end = Clock::now() + span;
  // No pause between pictures, so the number of entries depends on how fast screenshots return;
  // unidentified pictures are dropped, so the result may be empty.
  while (Clock::now() < end) {
    const FrameMatch m = look();
    if (m.identified) seen.push_back(m.frame);
  }
  return seen;
}

std::vector<int> ViewerProcess::watchChanges(int changes, milliseconds limit) {
  std::vector<int> seen;
  const auto end = Clock::now() + limit;
  int changed = 0;
  while (changed < changes && Clock::now() < end) {
    const FrameMatch m = look();
    if (!m.identified) continue;
    // A change is counted between consecutive identified frames: with changes 2, seeing 3 3 4 4 5
    // counts a change at the 4 and at the 5, and returns after appending the 5.
    if (!seen.empty() && seen.back() != m.frame) ++changed;
    seen.push_back(m.frame);
  }
  return seen;
}

bool ViewerProcess::staysOn(int frame, milliseconds span) {
  const std::vector<int> seen = watch(span);
  // A span with no identified picture counts as not staying on.
  if (seen.empty()) return false;
  for (int f : seen) {
    if (f != frame) return false;
  }
  return true;
}

std::pair<int, int> ViewerProcess::screenPoint(int innerX, int innerY) {
  const WindowGeometry g = x_.geometry(window_);
  // The geometry is the client area's screen corner; e.g. a corner at (100, 50) and innerX 10
  // gives x = 100 + kInnerLeft + 10.
  return {g.x + kInnerLeft + innerX, g.y + kInnerTop + innerY};
}

long ViewerProcess::residentKb() const {
  return statusKilobytes(std::to_string(process_.pid()), "VmRSS");
}

std::string sanitizerReport(const std::string& output) {
  for (const char* marker : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                             "SUMMARY: AddressSanitizer", "SUMMARY: UndefinedBehaviorSanitizer"}) {
    // Markers are tried in list order, so the first listed marker present wins, not the earliest
    // in the output; up to 4000 characters from it are returned.
    if (const auto at = output.find(marker); at != std::string::npos) return output.substr(at, 4000);
  }
  return {};
}

std::string frames(const std::vector<int>& seen) {
  std::ostringstream s;
  // Each number is followed by a space; an empty list gives "".
  for (int f : seen) s << f << ' ';
  return s.str();
}

}  // namespace zolvek::harness
