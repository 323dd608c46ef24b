// The real zolvek executable, run under an XSession as a child process, and what the tests observe
// of it: its window, the frame it shows, its exit status, its resident memory and its output.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "harness/ChildProcess.h"
#include "harness/FrameMatcher.h"
#include "harness/XSession.h"
#include "harness/Xdotool.h"

namespace zolvek::harness {

using std::chrono::milliseconds;

// The program under test: ZOLVEK_E2E_EXECUTABLE from the environment, else the one built with the
// harness.
std::string viewerExecutable();

class ViewerProcess {
 public:
  // Starts the program on the session's display (SDL's X11 driver); `env` adds variables.
  explicit ViewerProcess(XSession& x, const std::map<std::string, std::string>& env = {});
  ~ViewerProcess();  // a program still running is killed; its output file is removed

  // Waits for the window to be mapped and gives it the keyboard focus. False when it does not come.
  bool waitForWindow(milliseconds limit = milliseconds(30000));
  XWindow window() const { return window_; }
  ChildProcess& process() { return process_; }
  Xdotool& input() { return input_; }

  // A picture of the window and the frame that it shows.
  FrameMatch look();
  // The frame shown, from the first picture in which one is identified (a picture taken while the
  // window is being drawn may show none); nullopt when none is within `limit`.
  std::optional<int> frame(milliseconds limit = milliseconds(5000));
  // Looks until `wanted` holds for the identified frame; gives that frame, or nullopt at `limit`.
  std::optional<int> waitForFrame(const std::function<bool(int)>& wanted, milliseconds limit = milliseconds(10000));
  // The frames identified during `span`, one per picture, in order.
  std::vector<int> watch(milliseconds span);
  // The frames identified, one per picture, in order, until the frame shown has changed `changes`
  // times or `limit` has passed.
  std::vector<int> watchChanges(int changes, milliseconds limit = milliseconds(15000));
  // Looks at the frame for `span`: true when every picture shows `frame`.
  bool staysOn(int frame, milliseconds span = milliseconds(600));

  // Screen position of a point of Picture1's inner area (pixels from its top-left corner).
  std::pair<int, int> screenPoint(int innerX, int innerY);

  // The exit status once the program has ended within `limit`; nullopt while it still runs.
  std::optional<ExitStatus> waitForExit(milliseconds limit) { return process_.waitFor(limit); }
  // Resident memory (VmRSS) in kB; -1 when the process is gone.
  long residentKb() const;
  std::string output() const { return process_.output(); }

 private:
  XSession& x_;
  ChildProcess process_;
  Xdotool input_;
  XWindow window_ = 0;
};

// Run steps: the step from frame a to frame b going forwards (0 to 23).
inline int forwardSteps(int from, int to) { return ((to - from) % kFrameCount + kFrameCount) % kFrameCount; }

// A report of a sanitizer (AddressSanitizer, LeakSanitizer, UndefinedBehaviorSanitizer) in the
// program's output, or "" when there is none.
std::string sanitizerReport(const std::string& output);

std::string frames(const std::vector<int>& seen);  // "3 4 5 " for failure messages

}  // namespace zolvek::harness
