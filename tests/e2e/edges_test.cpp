// The real program at the edges of a user's desktop: started without a display or with its standard
// error closed, on a screen it cannot draw on, ended by a termination signal in each state, and
// clicked while another window has the focus under a window manager.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "harness/ViewerProcess.h"

namespace zolvek::e2e {
namespace {

using namespace harness;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The limit that only catches a hang: each of these ends at once, or within a second.
constexpr auto kHang = 10s;

long elapsedMs(Clock::time_point since) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// The processes whose parent is `pid`, from /proc.
std::vector<int> childrenOf(int pid) {
  std::vector<int> children;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: the name may hold spaces and parentheses, so read after the last ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    char state = 0;
    int ppid = 0;
    if (rest >> state >> ppid && ppid == pid) children.push_back(std::stoi(name));
  }
  return children;
}

// Whether process `pid` still runs: it exists and is not a zombie waiting for its parent's reaping.
bool alive(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const auto after = line.rfind(')');
  return after != std::string::npos && after + 2 < line.size() && line[after + 2] != 'Z';
}

bool goneWithin(int pid, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (alive(pid)) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

SpawnOptions onDisplay(const XSession& x, const std::string& output) {
  SpawnOptions options;
  options.setEnv["DISPLAY"] = x.display();
  options.unsetEnv = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  options.outputFile = output;
  return options;
}

// ---- No display ---------------------------------------------------------------------------------

// Without a display the user reads exactly one line, the program's own, whatever else the environment
// lacks or leaves empty.
TEST(Edges, WithoutADisplayExactlyTheProgramsOwnLine) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> set;
    std::vector<std::string> unset;
  };
  const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  const Case cases[] = {
      {"SDL_VIDEODRIVER empty", {{"SDL_VIDEODRIVER", ""}}, {"DISPLAY", "WAYLAND_DISPLAY"}},
      {"XDG_RUNTIME_DIR unset", {}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"}},
      {"DISPLAY and WAYLAND_DISPLAY empty", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {"SDL_VIDEODRIVER"}},
  };
  for (const Case& c : cases) {
    SpawnOptions options;
    options.setEnv = c.set;
    options.unsetEnv = c.unset;
    options.outputFile = temporaryPath("zolvek-edges.log");
    ChildProcess zolvek({viewerExecutable()}, options);
    const std::optional<ExitStatus> status = zolvek.waitFor(kHang);
    const std::string output = zolvek.output();
    std::remove(options.outputFile.c_str());
    ASSERT_TRUE(status) << c.name << ": still running; output: " << output;
    EXPECT_EQ(status->describe(), "exit 1") << c.name << "; output: " << output;
    EXPECT_EQ(output, "zolvek: no display: set DISPLAY to an X server\n") << c.name;
  }
}

// ---- A display the program cannot draw on --------------------------------------------------------

// On a palette screen the window is made but no renderer draws on it: the program reports why, on
// standard error and in a message box, and waits for its button. However that report ends, the
// program ends with status 1 and leaves no process of its own behind (SDL shows the box from a
// child process).
TEST(Edges, ErrorOnAPaletteScreenEndsWithStatusOneHoweverTheBoxEnds) {
  struct Case {
    const char* name;
    bool stderrClosed;
    int signal;  // 0: the box's close request, as a user dismisses it
  };
  const Case cases[] = {
      {"stderr closed, box dismissed", true, 0}, {"box dismissed", false, 0}, {"SIGTERM", false, SIGTERM},
      {"SIGINT", false, SIGINT},                 {"SIGHUP", false, SIGHUP},   {"stderr closed, SIGTERM", true, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XSession x(8);
    SpawnOptions options = onDisplay(x, temporaryPath("zolvek-edges.log"));
    if (c.stderrClosed) options.closeFds = {2};
    ChildProcess zolvek({viewerExecutable()}, options);

    // The program's own window is never mapped: the one mapped window is the box.
    const std::optional<XWindow> box = x.findMappedWindow(50, 50, 30s);
    const std::string early = zolvek.output();
    ASSERT_TRUE(box) << "no message box; " << (zolvek.running() ? "running" : zolvek.status()->describe())
                     << "; output: " << early;
    const std::vector<int> children = childrenOf(zolvek.pid());

    const auto sent = Clock::now();
    if (c.signal == 0) {
      ASSERT_TRUE(x.requestClose(*box)) << "the box does not take WM_DELETE_WINDOW";
    } else {
      kill(zolvek.pid(), c.signal);
    }
    const std::optional<ExitStatus> status = zolvek.waitFor(kHang);
    const long took = elapsedMs(sent);
    const std::string output = zolvek.output();
    std::remove(options.outputFile.c_str());
    ASSERT_TRUE(status) << "still running " << kHang.count() << " s later; output: " << output;
    EXPECT_EQ(status->describe(), "exit 1") << output;
    if (c.signal != 0) std::cout << "[ measure  ] ended " << took << " ms after the signal\n";
    for (const int child : children) {
      EXPECT_TRUE(goneWithin(child, kHang)) << "process " << child << " outlived it";
    }
    EXPECT_FALSE(x.viewable(*box)) << "the box is still shown";
    if (c.stderrClosed) {
      EXPECT_EQ(output, "");
    } else {
      const std::string line = "zolvek: cannot draw on display " + x.display() + ": ";
      EXPECT_EQ(output.rfind(line, 0), 0u) << output;
      EXPECT_NE(output.find("(the display needs 24-bit colour)\n"), std::string::npos) << output;
    }
    std::cout << "[ measure  ] " << c.name << ": " << status->describe() << " " << took << " ms after, "
              << children.size() << " child process(es) while the box was up\n";
  }
}

// ---- Termination signals while it runs ------------------------------------------------------------

// A termination signal ends a running program as its close box does: status 0 (the time it took is
// printed; only a hang fails).
TEST(Edges, TerminationSignalEndsTheRunningProgramWithStatusZero) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    XSession x;
    ViewerProcess viewer(x);
    ASSERT_TRUE(viewer.waitForWindow()) << viewer.output();
    ASSERT_TRUE(viewer.frame(30s)) << viewer.look().describe();
    const auto sent = Clock::now();
    kill(viewer.process().pid(), signal);
    const std::optional<ExitStatus> status = viewer.waitForExit(kHang);
    const long took = elapsedMs(sent);
    ASSERT_TRUE(status) << "still running; output: " << viewer.output();
    EXPECT_TRUE(status->success()) << status->describe() << "; output: " << viewer.output();
    const std::string report = sanitizerReport(viewer.output());
    EXPECT_TRUE(report.empty()) << report;
    std::cout << "[ measure  ] " << strsignal(signal) << ": ended " << took << " ms after the signal\n";
  }
}

// ---- The first click on an inactive window ------------------------------------------------------

// Under a click-to-focus window manager (openbox), the press that activates the window reaches it:
// a double-click on the picture of an inactive window ends the program.
TEST(Edges, DoubleClickOnTheInactiveWindowEndsIt) {
  XSession x;
  SpawnOptions wmOptions;
  wmOptions.setEnv["DISPLAY"] = x.display();
  wmOptions.outputFile = temporaryPath("openbox.log");
  ChildProcess wm({"openbox", "--sm-disable"}, wmOptions);
  ASSERT_TRUE(x.waitForWindowManager(30s)) << "openbox did not start: " << wm.output();

  ViewerProcess viewer(x);
  ASSERT_TRUE(viewer.waitForWindow()) << viewer.output();
  ASSERT_TRUE(viewer.frame(30s)) << viewer.look().describe();

  // Another client takes the focus, in the screen's corner, away from the picture.
  const XWindow other = x.createWindow(XSession::kScreenWidth - 80, XSession::kScreenHeight - 60, 60, 40);
  const auto deadline = Clock::now() + 30s;
  while (x.focused() != other && Clock::now() < deadline) {
    x.focus(other);
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_EQ(x.focused(), other) << "the other window did not take the focus";

  const auto [sx, sy] = viewer.screenPoint(400, 300);
  const WindowGeometry o = x.geometry(other);
  ASSERT_FALSE(sx >= o.x && sx < o.x + o.width && sy >= o.y && sy < o.y + o.height) << "the other window covers the picture";
  viewer.input().moveTo(sx, sy);
  viewer.input().doubleClick();

  const std::optional<ExitStatus> status = viewer.waitForExit(kHang);
  ASSERT_TRUE(status) << "the double-click on the inactive window did not end the program; output: "
                      << viewer.output();
  EXPECT_TRUE(status->success()) << status->describe() << "; output: " << viewer.output();
  std::remove(wmOptions.outputFile.c_str());
}

}  // namespace
}  // namespace zolvek::e2e
