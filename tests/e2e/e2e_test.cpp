// The real program under a private X server, steered as a person would: its window, the cycle, the
// keys, the pointer and the mode switch, the ways it ends, input during its start and a storm of input;
// and the program started without a display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "harness/ViewerProcess.h"

namespace zolvek::e2e {
namespace {

using namespace harness;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// 158 characters: 27 spaces, "Zolvek", 7 spaces, the subtitle, 46 spaces, the keys, 6 spaces, the way out.
const std::string kTitle =
    "                           Zolvek       Two in-line even-firing vibration-free"
    "                                              Use:  , . / mouse      ESC to Quit";

// Where the pointer waits while a test does not use it: off the window, wherever the window is.
constexpr int kParkX = XSession::kScreenWidth - 1;
constexpr int kParkY = XSession::kScreenHeight - 1;

// How the frames moved while watched: counts of the changes between consecutive pictures.
struct Motion {
  int forwards = 0;   // 1 to 11 frames on
  int backwards = 0;  // 1 to 11 frames back
  int unclear = 0;    // 12 frames: either way
  int still = 0;      // no change
  std::string seen;

  explicit Motion(const std::vector<int>& frames) : seen(harness::frames(frames)) {
    for (std::size_t i = 1; i < frames.size(); ++i) {
      const int step = forwardSteps(frames[i - 1], frames[i]);
      if (step == 0) ++still;
      else if (step < 12) ++forwards;
      else if (step > 12) ++backwards;
      else ++unclear;
    }
  }
  int changes() const { return forwards + backwards + unclear; }
};

// A run is judged on the next kRunChanges changes of the frame, however long they take within a
// generous limit; all but one of them in the expected direction (a picture taken late on a busy
// machine may see a change of more than half the cycle, which reads the other way).
constexpr int kRunChanges = 6;
constexpr auto kRunLimit = 15s;
::testing::AssertionResult runs(const Motion& m, bool forwards) {
  const int along = forwards ? m.forwards : m.backwards;
  if (m.changes() >= kRunChanges && along >= m.changes() - 1) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected a " << (forwards ? "forward" : "backward") << " run; changes "
                                       << m.forwards << " forwards, " << m.backwards << " backwards, " << m.unclear
                                       << " unclear, frames seen: " << m.seen;
}

// An X server and the program on it, its window up and showing a frame.
class Running : public ::testing::Test {
 protected:
  void SetUp() override {
    x_ = std::make_unique<XSession>();
    Xdotool(x_->display()).moveTo(kParkX, kParkY);
    viewer_ = std::make_unique<ViewerProcess>(*x_);
    ASSERT_TRUE(viewer_->waitForWindow()) << "no window came; output: " << viewer_->output();
    ASSERT_TRUE(viewer_->frame(30s)) << "the window shows no frame: " << viewer_->look().describe();
    // Frame 0 stands while the frames load, and keys typed then are overwritten when the cycle
    // starts: wait for the first pass, which shows another frame.
    ASSERT_TRUE(viewer_->waitForFrame([](int f) { return f != 0; }, 30s))
        << "the cycle did not start: " << viewer_->look().describe();
  }

  ViewerProcess& viewer() { return *viewer_; }
  void press(const std::string& keysym) { viewer_->input().key(keysym); }
  void pointTo(int innerX, int innerY) {
    const auto [sx, sy] = viewer_->screenPoint(innerX, innerY);
    viewer_->input().moveTo(sx, sy);
  }

  // The next kRunChanges changes of the frame shown (see runs()).
  Motion nextChanges() { return Motion(viewer_->watchChanges(kRunChanges, kRunLimit)); }

  // The frame once it has stood still for `quiet`; nullopt when it keeps changing for `limit`. For a
  // stop whose frame cannot be known beforehand: the quiet lasts many times one wait of a running
  // cycle, also on a busy machine.
  std::optional<int> settled(std::chrono::milliseconds quiet = 1000ms, std::chrono::milliseconds limit = 20s) {
    const auto deadline = Clock::now() + limit;
    std::optional<int> current;
    auto since = Clock::now();
    while (Clock::now() < deadline) {
      const FrameMatch m = viewer_->look();
      if (!m.identified) continue;
      if (m.frame != current) {
        current = m.frame;
        since = Clock::now();
      } else if (Clock::now() - since >= quiet) {
        return current;
      }
    }
    return std::nullopt;
  }

  // Stops the cycle with "." and gives the frame it stands on.
  std::optional<int> stop() {
    press("period");
    return settled();
  }

  // Waits up to 10 s for `expected`, the frame that an input must bring, then checks that it stands.
  // Gives the frame that stood, or the frame shown when `expected` did not come or moved on.
  std::optional<int> standsOn(int expected) {
    if (!viewer_->waitForFrame([expected](int f) { return f == expected; }, 10s)) return viewer_->frame();
    if (!viewer_->staysOn(expected)) return viewer_->frame();
    return expected;
  }

  // A key that steps a stopped cycle on `from`: the frame it then stands on.
  std::optional<int> step(const std::string& keysym, int from, int by) {
    press(keysym);
    return standsOn((from + kFrameCount + by) % kFrameCount);
  }

  // The program ends with status 0 and no sanitizer report. The 10 s limit only catches a program
  // that does not end: how fast it ends is printed, and judged by no assertion, since a busy machine
  // slows the input's way to the program and the program's way out.
  void endsWithSuccess(Clock::time_point sent) {
    const auto status = viewer_->waitForExit(10s);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
    ASSERT_TRUE(status) << "the program still runs 10 s later";
    EXPECT_TRUE(status->success()) << status->describe() << "; output: " << viewer_->output();
    const std::string report = sanitizerReport(viewer_->output());
    EXPECT_TRUE(report.empty()) << report;
    std::cout << "[ measure  ] ended " << took.count() << " ms after the input was sent\n";
  }

  std::unique_ptr<XSession> x_;
  std::unique_ptr<ViewerProcess> viewer_;  // declared after x_: killed before the server stops
};

// ---- The window ---------------------------------------------------------------------------------

TEST_F(Running, WindowHasItsTitleSizeAndBorderAndShowsWholeFrames) {
  EXPECT_EQ(x_->title(viewer().window()), kTitle);
  EXPECT_EQ(kTitle.size(), 158u);
  const WindowGeometry g = x_->geometry(viewer().window());
  EXPECT_EQ(g.width, kClientWidth);
  EXPECT_EQ(g.height, kClientHeight);

  // The inner area shows one frame pixel for pixel: far nearer to it than a wrong frame can come.
  const sdl::PixelImage shot = x_->screenshot(viewer().window());
  const FrameMatch m = FrameMatcher::builtin().match(shot);
  const double bound = FrameMatcher::builtin().bound();
  EXPECT_TRUE(m.identified) << m.describe() << "; bound " << bound;
  EXPECT_GE(m.secondDistance, 2 * bound) << m.describe();
  std::cout << "[ measure  ] " << m.describe() << "; closest pair of frames "
            << FrameMatcher::builtin().closestPair() << ", bound " << bound << '\n';

  // Picture1's 2-pixel border: on the top, left and right edges two lines, each of one colour, those
  // on top and left unlike the frames' white background (the bottom edge lies below the client area).
  struct Line {
    const char* name;
    int x0, y0, dx, dy, length;
  };
  const Line lines[] = {{"top outer", 2, 0, 1, 0, kVisibleWidth},   {"top inner", 2, 1, 1, 0, kVisibleWidth},
                        {"left outer", 0, 2, 0, 1, kVisibleHeight}, {"left inner", 1, 2, 0, 1, kVisibleHeight},
                        {"right inner", kClientWidth - 2, 2, 0, 1, kVisibleHeight},
                        {"right outer", kClientWidth - 1, 2, 0, 1, kVisibleHeight}};
  for (const Line& line : lines) {
    const std::uint32_t first = shot.rgb(line.x0, line.y0);
    int unlike = 0;
    for (int i = 0; i < line.length; ++i) unlike += shot.rgb(line.x0 + i * line.dx, line.y0 + i * line.dy) != first;
    EXPECT_EQ(unlike, 0) << line.name << " border line: " << unlike << " pixels unlike its first, 0x" << std::hex
                         << first;
    if (line.name[0] != 'r') {
      EXPECT_NE(first, 0xFFFFFFu) << line.name << " border line is white";
    }
  }
}

// ---- The cycle and the keys ---------------------------------------------------------------------

TEST_F(Running, CycleRunsForwardsFromTheStart) {
  EXPECT_TRUE(runs(nextChanges(), true));
}

TEST_F(Running, StoppedCycleStepsOneFrameForEachKeyAndWrapsAroundFrameZero) {
  const std::optional<int> stopped = stop();
  ASSERT_TRUE(stopped) << "\".\" did not stop the cycle";
  EXPECT_TRUE(viewer().staysOn(*stopped, 1s)) << "the frame moves after the stop";

  // Step to frame 0 the shorter way, each key one frame.
  int frame = *stopped;
  const bool forwards = frame >= 12;
  while (frame != 0) {
    const int expected = forwards ? (frame + 1) % kFrameCount : frame - 1;
    const std::optional<int> now = step(forwards ? "period" : "slash", frame, forwards ? 1 : -1);
    ASSERT_EQ(now, expected) << "stepping " << (forwards ? "forwards" : "back") << " from frame " << frame;
    frame = expected;
  }
  EXPECT_EQ(step("slash", 0, -1), 23) << "\"/\" on frame 0";
  EXPECT_EQ(step("slash", 23, -1), 22) << "\"/\" on frame 23";
  EXPECT_EQ(step("period", 22, 1), 23) << "\".\" on frame 22";
  EXPECT_EQ(step("period", 23, 1), 0) << "\".\" on frame 23";
  EXPECT_EQ(step("period", 0, 1), 1) << "\".\" on frame 0";
}

// Each key from a stopped cycle: a step (and still stopped), a run, or nothing. The keys give the
// characters, so keypad keys act as the main keys do.
TEST_F(Running, EveryCommandKeyActsFromAStop) {
  enum class Effect { Stay, Run, RunBack };
  struct Case {
    const char* keysym;
    Effect effect;
    int step;  // for Stay
  };
  const Case cases[] = {
      {"period", Effect::Stay, 1},   {"slash", Effect::Stay, -1},      {"asterisk", Effect::Stay, 1},
      {"space", Effect::Stay, 1},    {"KP_Multiply", Effect::Stay, 1}, {"KP_Divide", Effect::Stay, -1},
      {"a", Effect::Stay, 0},        {"Z", Effect::Stay, 0},           {"7", Effect::Stay, 0},
      {"Return", Effect::Stay, 0},   {"BackSpace", Effect::Stay, 0},   {"F5", Effect::Stay, 0},
      {"comma", Effect::Run, 0},     {"plus", Effect::Run, 0},         {"KP_Add", Effect::Run, 0},
      {"minus", Effect::RunBack, 0}, {"KP_Subtract", Effect::RunBack, 0},
  };
  std::optional<int> frame = stop();
  ASSERT_TRUE(frame) << "\".\" did not stop the cycle";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("key ") + c.keysym + " on frame " + std::to_string(*frame));
    if (c.effect == Effect::Stay) {
      if (c.step == 0) {
        press(c.keysym);
        EXPECT_TRUE(viewer().staysOn(*frame, 1s)) << "the frame moved";
        continue;
      }
      const std::optional<int> now = step(c.keysym, *frame, c.step);
      ASSERT_TRUE(now) << "no frame is identified";
      EXPECT_EQ(*now, (*frame + kFrameCount + c.step) % kFrameCount);
      frame = now;
      continue;
    }
    press(c.keysym);
    EXPECT_TRUE(runs(nextChanges(), c.effect == Effect::Run));
    frame = stop();
    ASSERT_TRUE(frame) << "\".\" did not stop the run";
  }
}

// ---- The pace ------------------------------------------------------------------------------------

// Frames a second the cycle goes forwards while the pictures taken add up `steps` frames. Each
// picture counts its step from the one before, which is the true step less any whole turns: a late
// picture only makes the figure lower. Nullopt when the steps do not add up within `limit`.
std::optional<double> forwardRate(ViewerProcess& viewer, int steps, std::chrono::milliseconds limit = 30s) {
  const auto deadline = Clock::now() + limit;
  std::optional<int> last;
  Clock::time_point first;
  int counted = 0;
  while (Clock::now() < deadline) {
    const auto taken = Clock::now();
    const FrameMatch m = viewer.look();
    if (!m.identified) continue;
    if (!last) first = taken;
    if (last) counted += forwardSteps(*last, m.frame);
    last = m.frame;
    if (counted >= steps) return counted / std::chrono::duration<double>(taken - first).count();
  }
  return std::nullopt;
}

// The pace that the program measures is in force from the start: the cycle turns calmly, clearly
// slower than once the pointer moves over the picture. A busy machine slows the calm pace further,
// so it cannot make this fail.
TEST_F(Running, StartsCalmlyAndRunsFasterOnceThePointerMovesOverThePicture) {
  const std::optional<double> calm = forwardRate(viewer(), 48);
  ASSERT_TRUE(calm) << "the cycle did not go two turns at the start";
  pointTo(500, 300);
  const std::optional<double> fast = forwardRate(viewer(), 96);
  ASSERT_TRUE(fast) << "the cycle did not go four turns after the pointer moved";
  std::cout << "[ measure  ] frames a second: " << *calm << " at the start, " << *fast << " after a pointer move\n";
  EXPECT_LE(*calm, *fast * 2 / 3) << "frames a second: " << *calm << " at the start, " << *fast
                                  << " after a pointer move over the picture";
}

// ---- The pointer and the mode switch ------------------------------------------------------------

TEST_F(Running, ClickEntersManualModeInWhichMovesStepAndASecondClickLeavesIt) {
  const std::optional<int> stopped = stop();
  ASSERT_TRUE(stopped);
  const int f = *stopped;

  // Automatic mode: a move over the picture sets the pace only.
  pointTo(500, 300);
  EXPECT_TRUE(viewer().staysOn(f)) << "a move in automatic mode moved the frame";

  // A click where the pointer is (no move): manual mode; the cycle stands as before.
  viewer().input().click();
  EXPECT_TRUE(viewer().staysOn(f)) << "the click moved the frame";

  struct Move {
    int x, y;
    int frame;  // relative to f
    const char* what;
  };
  const Move moves[] = {{500, 400, 1, "down"},  {500, 450, 2, "down again"},     {500, 200, 1, "up"},
                        {500, 100, 0, "up again"}, {700, 100, 1, "sideways (Y unchanged)"}};
  for (const Move& move : moves) {
    pointTo(move.x, move.y);
    EXPECT_EQ(standsOn((f + move.frame) % kFrameCount), (f + move.frame) % kFrameCount) << "manual mode, move " << move.what;
  }

  // Far from the first click and later than a double-click's time: the second click leaves manual
  // mode and puts the stopped state back.
  std::this_thread::sleep_for(600ms);
  viewer().input().click();
  const int standing = (f + 1) % kFrameCount;
  EXPECT_TRUE(viewer().staysOn(standing)) << "after the second click";
  pointTo(700, 600);
  EXPECT_TRUE(viewer().staysOn(standing)) << "a move after leaving manual mode moved the frame";
  ASSERT_TRUE(viewer().process().running());
}

// ---- The end ------------------------------------------------------------------------------------

enum class Ending { Escape, EscapeInManualMode, DoubleClick, CloseBox };

class Ends : public Running, public ::testing::WithParamInterface<Ending> {};

TEST_P(Ends, WithStatusZero) {
  if (GetParam() == Ending::EscapeInManualMode || GetParam() == Ending::DoubleClick) {
    pointTo(400, 300);
    std::this_thread::sleep_for(200ms);
  }
  if (GetParam() == Ending::EscapeInManualMode) {
    viewer().input().click();
    pointTo(400, 500);  // in manual mode a move stops the run: proof that the mode is on
    ASSERT_TRUE(settled()) << "the cycle still runs after a click and a move";
  }
  Clock::time_point sent;
  switch (GetParam()) {
    case Ending::Escape:
    case Ending::EscapeInManualMode:
      sent = Clock::now();
      press("Escape");
      break;
    case Ending::DoubleClick:
      sent = Clock::now();
      viewer().input().doubleClick();
      break;
    case Ending::CloseBox:
      sent = Clock::now();
      ASSERT_TRUE(x_->requestClose(viewer().window())) << "the window does not take WM_DELETE_WINDOW";
      break;
  }
  endsWithSuccess(sent);
}

INSTANTIATE_TEST_SUITE_P(Program, Ends,
                         ::testing::Values(Ending::Escape, Ending::EscapeInManualMode, Ending::DoubleClick,
                                           Ending::CloseBox),
                         [](const ::testing::TestParamInfo<Ending>& ending) {
                           switch (ending.param) {
                             case Ending::Escape: return "Escape";
                             case Ending::EscapeInManualMode: return "EscapeInManualMode";
                             case Ending::DoubleClick: return "DoubleClick";
                             case Ending::CloseBox: return "CloseBox";
                           }
                           return "Unknown";
                         });

// ---- No display ---------------------------------------------------------------------------------

// An X display number that no server on this machine uses: neither its lock file nor its socket exists.
std::string unusedXDisplay() {
  for (int n = 4000; n < 5000; ++n) {
    const std::string number = std::to_string(n);
    if (access(("/tmp/.X" + number + "-lock").c_str(), F_OK) != 0 &&
        access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) != 0) {
      return ":" + number;
    }
  }
  throw std::runtime_error("no unused X display number in :4000 to :4999");
}

// Without a display the program says what is missing in one line of its own and ends at once with a
// failure status, instead of running on where nothing can be seen.
TEST(NoDisplay, SaysWhatIsMissingAndEndsWithAFailure) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> set;  // over an environment without DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER
    std::string line;                        // the program's line on standard error
  };
  const std::string absent = unusedXDisplay();
  const Case cases[] = {
      {"no display named", {}, "zolvek: no display: set DISPLAY to an X server\n"},
      {"DISPLAY names no running server", {{"DISPLAY", absent}}, "zolvek: no display: cannot open DISPLAY=" + absent + " ("},
      {"SDL_VIDEODRIVER names x11, no DISPLAY", {{"SDL_VIDEODRIVER", "x11"}},
       "zolvek: no display: the video driver \"x11\" that SDL_VIDEODRIVER names cannot start ("},
  };
  for (const Case& c : cases) {
    SpawnOptions options;
    options.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    options.setEnv = c.set;
    options.outputFile = temporaryPath("zolvek-no-display.log");
    const auto start = Clock::now();
    ChildProcess zolvek({viewerExecutable()}, options);
    const std::optional<ExitStatus> status = zolvek.waitFor(10s);  // only a hang fails
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    const std::string output = zolvek.output();
    std::remove(options.outputFile.c_str());
    ASSERT_TRUE(status) << c.name << ": still running 10 s later; output: " << output;
    EXPECT_TRUE(status->exited && status->code == 1) << c.name << ": " << status->describe() << "; output: " << output;
    EXPECT_NE(output.find(c.line), std::string::npos) << c.name << ": no \"" << c.line << "\" in: " << output;
    const std::string report = sanitizerReport(output);
    EXPECT_TRUE(report.empty()) << c.name << ": " << report;
    std::cout << "[ measure  ] " << c.name << ": " << status->describe() << " after " << took.count() << " ms\n";
  }
}

// ---- Input during the start ---------------------------------------------------------------------

// Keys typed from before the window appears, while it is mapped, the frames load and the cycle
// starts, do not keep the cycle from starting. The pointer rests on the window's border, where it
// gives no pointer moves, so that the keys reach the window the moment it is mapped (the server's
// focus follows the pointer) without waiting for the test to find it. Only keys that leave a started
// cycle running forwards are typed: the moment at which the loading ends cannot be seen from outside.
TEST(Start, KeysTypedWhileTheWindowAppearsDoNotStopIt) {
  XSession x;
  Xdotool input(x.display());
  input.moveTo(kParkX, kParkY);
  ViewerProcess viewer(x);
  // The window exists, unmapped, while the pictures are decoded. SDL may make it anew when it makes
  // the renderer, so a window found just before that can be gone by the time its place is read:
  // then the one that replaced it is found.
  std::optional<WindowGeometry> g;
  const auto deadline = Clock::now() + 30s;
  while (!g && Clock::now() < deadline) {
    const std::optional<XWindow> early = x.findWindow(viewer.process().pid(), 30s, false);
    ASSERT_TRUE(early) << "no window was created; output: " << viewer.output();
    try {
      g = x.geometry(*early);
    } catch (const std::runtime_error&) {  // gone
    }
  }
  ASSERT_TRUE(g) << "no window stayed long enough to be placed; output: " << viewer.output();
  input.moveTo(g->x + 1, g->y + 1);

  const char* const others[] = {"a", "7", "Return", "Tab", "KP_Add"};
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < 150; ++i) {
    keys.push_back(Xdotool::keyCommand(i % 2 == 0 ? "comma" : "plus"));
    keys.push_back(Xdotool::keyCommand(others[i % std::size(others)]));
    keys.push_back("sleep 0.01");
  }
  std::exception_ptr typingFailed;
  std::thread typing([&] {
    try {
      input.run(keys);
    } catch (...) {
      typingFailed = std::current_exception();
    }
  });
  const bool mapped = viewer.waitForWindow();
  typing.join();
  ASSERT_TRUE(mapped) << "the window was not mapped; output: " << viewer.output();
  if (typingFailed) std::rethrow_exception(typingFailed);

  input.moveTo(kParkX, kParkY);
  ASSERT_TRUE(viewer.frame(30s)) << viewer.look().describe();
  EXPECT_TRUE(runs(Motion(viewer.watchChanges(kRunChanges, kRunLimit)), true));
  ASSERT_TRUE(viewer.process().running()) << viewer.output();
}

// ---- A storm of input ---------------------------------------------------------------------------

// Thousands of keys (all but Escape), moves on and off the window and single clicks (each far from
// the one before, so none pair into a double-click), as fast as X takes them: afterwards the program
// runs, answers the keys and has not grown.
TEST_F(Running, InputStormLeavesItRunningAnsweringAndNoLarger) {
  std::this_thread::sleep_for(1s);
  const long before = viewer().residentKb();
  ASSERT_GT(before, 0);

  const std::vector<std::string> keysyms = {
      "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x",
      "y", "z", "A", "Q", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "comma", "period", "slash", "minus",
      "plus", "asterisk", "space", "semicolon", "apostrophe", "bracketleft", "bracketright", "backslash", "grave",
      "equal", "exclam", "at", "numbersign", "dollar", "percent", "asciicircum", "ampersand", "parenleft",
      "parenright", "underscore", "colon", "quotedbl", "less", "greater", "question", "asciitilde", "bar",
      "braceleft", "braceright", "Return", "Tab", "BackSpace", "Delete", "Insert", "Home", "End", "Prior", "Next",
      "Left", "Right", "Up", "Down", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
      "Shift_L", "Control_L", "Alt_L", "Caps_Lock", "KP_Add", "KP_Subtract", "KP_Multiply", "KP_Divide",
      "KP_Enter", "KP_5", "shift+Tab", "ctrl+a", "ctrl+x", "alt+b", "shift+F3", "ctrl+Return"};
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> anyKey(0, keysyms.size() - 1);
  std::uniform_int_distribution<int> anyX(0, XSession::kScreenWidth - 1), anyY(0, XSession::kScreenHeight - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<int> halfWidth(0, 400), innerY(0, 700);

  const WindowGeometry g = x_->geometry(viewer().window());
  std::vector<std::string> storm;
  int keys = 0, moves = 0, clicks = 0;
  while (keys < 4000) {
    const int kind = percent(rng);
    if (kind < 75) {
      storm.push_back(Xdotool::keyCommand(keysyms[anyKey(rng)]));
      ++keys;
    } else if (kind < 98) {
      storm.push_back(Xdotool::moveCommand(anyX(rng), anyY(rng)));
      ++moves;
    } else {
      // Left and right halves of the inner area by turns: 200 pixels or more from the last click.
      const int x = (clicks % 2 == 0 ? 10 : 610) + halfWidth(rng);
      storm.push_back(Xdotool::moveCommand(g.x + kInnerLeft + x, g.y + kInnerTop + innerY(rng)));
      storm.push_back("click 1");
      ++clicks;
    }
  }
  storm.push_back(Xdotool::moveCommand(kParkX, kParkY));
  const auto start = Clock::now();
  viewer().input().run(storm);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);

  ASSERT_TRUE(viewer().process().running()) << "the program ended during the storm: "
                                            << viewer().process().status()->describe() << "; " << viewer().output();
  // Answering: "." stops it wherever the storm left it (either mode), "." then steps, "," runs.
  const std::optional<int> stopped = stop();
  ASSERT_TRUE(stopped) << "\".\" did not stop the cycle after the storm";
  EXPECT_EQ(step("period", *stopped, 1), (*stopped + 1) % kFrameCount);
  press("comma");
  const Motion afterComma = nextChanges();
  EXPECT_GE(afterComma.changes(), kRunChanges) << "\",\" did not run the cycle after the storm: " << afterComma.seen;

  const long after = viewer().residentKb();
  std::cout << "[ measure  ] storm of " << keys << " keys, " << moves << " moves, " << clicks << " clicks sent in "
            << took.count() << " ms; VmRSS " << before << " kB before, " << after << " kB after\n";
#ifndef ZOLVEK_E2E_SANITIZED
  EXPECT_LE(after - before, 8 * 1024) << "resident memory grew from " << before << " kB to " << after << " kB";
#endif  // under AddressSanitizer freed memory stays resident in its quarantine; LeakSanitizer checks at the end

  const auto sent = Clock::now();
  press("Escape");
  endsWithSuccess(sent);
}

}  // namespace
}  // namespace zolvek::e2e
