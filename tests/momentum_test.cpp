// The window's logic driven through the scripted host: loading, the playback loop, the wait,
// and every handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "tests/support/ScriptedHost.h"
#include "viewer/Momentum.h"

namespace zolvek::viewer {

// Lets the tests call the form's delay() and read its frames directly, outside a run.
struct MomentumAccess {
  static values::Value delay(Momentum& form) { return form.delay(); }
  static const decltype(Momentum::frames)& frames(const Momentum& form) { return form.frames; }
};

namespace {

using values::i2;
using values::i4;
using values::r4;
using doubles::ScriptedHost;
using values::Value;
using Event = ScriptedHost::Event;
using Key = ScriptedHost::Key;
using Move = ScriptedHost::Move;
using Click = ScriptedHost::Click;
using DblClick = ScriptedHost::DblClick;
using Outcome = ScriptedHost::Outcome;
using doubles::endOfPass;
using doubles::kLoadingCalls;

// Frame numbers run from 0 to kFrames - 1; the expected sequences below wrap from 23 to 0, so they
// assume 24 images.
constexpr int kFrames = static_cast<int>(form::kImageCount);

// A key code is the character's value widened to 16 bits, as KeyPress receives it.
Key key(char c) { return Key{static_cast<std::int16_t>(c)}; }

// host is declared before form so that it is built first: form takes it in its constructor.
struct Viewer {
  ScriptedHost host;
  Momentum form{host};

  // Runs until the event processing at the end of pass `passes` (the state that pass left stands).
  ScriptedHost::Result runPasses(int passes) {
    // Stopping at the event processing that ends the pass leaves that pass's frame and state in
    // place for the checks.
    host.stopAt(endOfPass(passes));
    return host.run(form);
  }
  // Frames shown by passes 1, 2, ...
  std::vector<int> passFrames() const { return host.framesShownAfter(kLoadingCalls); }
};

// Each frame is followed by one space, so the number of spaces in an expected string is its number
// of passes.
std::string show(const std::vector<int>& frames) {
  std::string s;
  for (int f : frames) s += std::to_string(f) + " ";
  return s;
}

::testing::AssertionResult sameValue(const char* expr, const char*, const Value& actual, const Value& expected) {
  // identical() is used because the expectations give each value a kind (i2, i4, r4 or empty) as
  // well as a number.
  if (actual.identical(expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << expr << " is " << actual.describe() << ", expected " << expected.describe();
}
// A failure prints both values through describe().
#define EXPECT_VALUE(actual, expected) EXPECT_PRED_FORMAT2(sameValue, actual, expected)

// --- loading -----------------------------------------------------------------------------------

TEST(Loading, FillsFramesInNameOrderAndShowsImage1Throughout) {
  Viewer v;
  ASSERT_EQ(v.runPasses(1).outcome, Outcome::Stopped);

  const auto& frames = MomentumAccess::frames(v.form);
  for (int i = 0; i < kFrames; ++i) {
    // frames(i) must hold Image(i + 1)'s picture: frames are filled in name order, from Image1.
    EXPECT_EQ(frames[static_cast<std::size_t>(i)], v.host.imagePicture(i + 1)) << "frames(" << i << ")";
  }
  // Image1 is shown before the first event processing; the next assignment is the first pass's.
  ASSERT_EQ(v.host.assignments().size(), 2u);
  // The first assignment shows frame 0 before any event processing; the second comes after all
  // kLoadingCalls loading calls and is pass 1 showing frame 1.
  EXPECT_EQ(v.host.assignments()[0].frame, 0);
  EXPECT_EQ(v.host.assignments()[0].eventCallsBefore, 0);
  EXPECT_EQ(v.host.assignments()[1].frame, 1);
  EXPECT_EQ(v.host.assignments()[1].eventCallsBefore, kLoadingCalls);
}

TEST(Loading, SetUpOverwritesWhatHandlersLeftDuringLoading) {
  Viewer v;
  // Both the event at call 3 and the one at the last loading call come before the set-up, which
  // then resets every field checked below.
  v.host.at(3, {key(','), Move{5.0F, 5.0F}});
  v.host.at(kLoadingCalls, {key('-'), Move{1.0F, 2.0F}});
  ASSERT_EQ(v.runPasses(2).outcome, Outcome::Stopped);

  // After set-up: n Integer 1, k Long 1,000,000, hl 0, v1 23, v2 24, m and mm empty. That is the
  // initial run, so the passes show 1, then 2.
  EXPECT_VALUE(v.form.n, i2(1));
  EXPECT_VALUE(v.form.k, i4(1000000));
  EXPECT_VALUE(v.form.hl, i2(0));
  EXPECT_VALUE(v.form.v1, i2(23));
  EXPECT_VALUE(v.form.v2, i2(24));
  EXPECT_TRUE(v.form.m.isEmpty());
  EXPECT_TRUE(v.form.mm.isEmpty());
  EXPECT_EQ(show(v.passFrames()), "1 2 ");
}

TEST(Loading, FailuresEndTheRunBeforeTheLoop) {
  struct Case {
    const char* name;
    void (*arrange)(ScriptedHost&);
    values::ErrorNumber error;
    std::size_t assignments;
  };
  // Image17 fails after Image1 has been shown once. Refusing the fourth assignment leaves the
  // three before it: the first display and passes 1 and 2.
  const Case cases[] = {
      {"Image1 without picture", [](ScriptedHost& h) { h.removePicture(1); }, values::ErrorNumber::AutomationError, 0},
      {"Image17 without picture", [](ScriptedHost& h) { h.removePicture(17); }, values::ErrorNumber::AutomationError, 1},
      {"first display refused", [](ScriptedHost& h) { h.refuseAssignment(1); }, values::ErrorNumber::AutomationError, 0},
      {"a pass's display refused", [](ScriptedHost& h) { h.refuseAssignment(4); }, values::ErrorNumber::AutomationError, 3},
  };
  for (const Case& c : cases) {
    Viewer v;
    c.arrange(v.host);
    // Ten passes would end Stopped; each case must end with an Error before that.
    const auto result = v.runPasses(10);
    EXPECT_EQ(result.outcome, Outcome::Error) << c.name;
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_EQ(v.host.assignments().size(), c.assignments) << c.name;
  }
}

// --- the playback loop -------------------------------------------------------------------------

struct SequenceCase {
  const char* name;
  std::map<int, std::vector<Event>> afterPass;  // events delivered at the end of pass p (0: loading)
  std::string frames;                          // shown by passes 1, 2, ...
};

// Lets gtest print a case by its name.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class FrameSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(FrameSequence, PassesShowTheseFrames) {
  const SequenceCase& c = GetParam();
  Viewer v;
  // Events for pass p go to the end of pass p, so pass p + 1 is the first to act on them.
  for (const auto& [pass, events] : c.afterPass) v.host.at(endOfPass(pass), events);
  // One pass per space in the expected string.
  const int passes = static_cast<int>(std::count(c.frames.begin(), c.frames.end(), ' '));
  ASSERT_EQ(v.runPasses(passes).outcome, Outcome::Stopped);
  EXPECT_EQ(show(v.passFrames()), c.frames);
}

// With '-' after pass 3 the initial run jumps back two (3 to 1) and then runs backwards one a
// pass, 0 to 23 to 22. ',' jumps forward two and runs on; '.' and '/' take one step forward or
// back and then stand. '+' and '*' store the same codes as ',' and '.', the last code of a
// processing wins, a letter stores nothing, and keys during loading are lost to the set-up.
INSTANTIATE_TEST_SUITE_P(
    Loop, FrameSequence,
    ::testing::Values(
        SequenceCase{"start_no_input", {}, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 0 1 2 "},
        SequenceCase{"initial_frame3_then_back_run", {{3, {key('-')}}}, "1 2 3 1 0 23 22 "},
        SequenceCase{"initial_frame3_then_forward_run", {{3, {key(',')}}}, "1 2 3 5 6 7 "},
        SequenceCase{"initial_frame3_then_stop_forward", {{3, {key('.')}}}, "1 2 3 4 4 4 "},
        SequenceCase{"initial_frame3_then_stop_back", {{3, {key('/')}}}, "1 2 3 2 2 2 "},
        SequenceCase{"forward_frame6_then_stop", {{1, {key(',')}}, {5, {key('.')}}}, "1 3 4 5 6 6 6 6 "},
        SequenceCase{"forward_frame6_then_stop_back", {{1, {key(',')}}, {5, {key('/')}}}, "1 3 4 5 6 6 6 "},
        SequenceCase{"backward_frame0_then_stop", {{2, {key('-')}}, {3, {key('.')}}}, "1 2 0 0 0 "},
        SequenceCase{"backward_frame0_then_stop_back", {{2, {key('-')}}, {3, {key('/')}}}, "1 2 0 0 0 "},
        SequenceCase{"forward_frame6_then_forward", {{1, {key(',')}}, {5, {key('+')}}}, "1 3 4 5 6 8 9 10 "},
        SequenceCase{"forward_frame6_then_back", {{1, {key(',')}}, {5, {key('-')}}}, "1 3 4 5 6 4 3 2 "},
        SequenceCase{"backward_frame0_then_back", {{2, {key('-')}}, {3, {key('-')}}}, "1 2 0 22 21 20 "},
        SequenceCase{"backward_frame0_then_forward", {{2, {key('-')}}, {3, {key(',')}}}, "1 2 0 2 3 4 "},
        SequenceCase{"stopped_frame4_then_steps",
                     {{3, {key('.')}}, {4, {key('.')}}, {5, {key('*')}}, {6, {key('/')}}},
                     "1 2 3 4 5 6 5 5 5 "},
        SequenceCase{"stopped_frame4_then_forward", {{3, {key('.')}}, {4, {key(',')}}}, "1 2 3 4 6 7 8 "},
        SequenceCase{"stopped_frame4_then_back_wraps", {{3, {key('.')}}, {4, {key('-')}}}, "1 2 3 4 2 1 0 23 22 "},
        SequenceCase{"stopped_frame0_steps_back_to_23", {{1, {key('/')}}, {2, {key('/')}}}, "1 0 23 23 "},
        SequenceCase{"two_codes_one_pass_last_wins", {{3, {key(','), key('-')}}}, "1 2 3 1 0 23 "},
        SequenceCase{"forward_then_stop_same_pass", {{3, {key(','), key('/')}}}, "1 2 3 2 2 "},
        SequenceCase{"forward_then_letter_same_pass", {{3, {key(','), key('a')}}}, "1 2 3 5 6 "},
        SequenceCase{"stop_typed_three_times", {{3, {key('.'), key('.'), key('.')}}}, "1 2 3 4 4 "},
        SequenceCase{"space_stops_like_dot", {{3, {key(' ')}}, {4, {key(' ')}}}, "1 2 3 4 5 5 "},
        SequenceCase{"key_during_loading_has_no_effect", {{0, {key('/')}}}, "1 2 3 "}),
    [](const ::testing::TestParamInfo<SequenceCase>& p) { return std::string(p.param.name); });

// Each playback state, each code stored before the next pass: the move of l and the state after.
TEST(PlaybackStates, TransitionTable) {
  // The states are told apart only by n, m and mm, as expectState checks.
  enum State { Initial, Forward, Backward, Stopped };
  struct Reach {
    std::map<int, std::vector<Event>> events;  // after pass p
    int passes;                                // the state stands after this many passes
  };
  // Each state is reached after three passes, with its events arriving after pass 1 so that pass 2
  // acts on them.
  const Reach reach[] = {
      {{}, 3},                     // initial run, l = 3
      {{{1, {key(',')}}}, 3},      // forward run, l = 4
      {{{1, {key('-')}}}, 3},      // backward run, l = 22
      {{{1, {key('.')}}}, 3},      // stopped, l = 2
  };
  const char* stateName[] = {"initial", "forward", "backward", "stopped"};
  const char noCode = 0;
  const char codes[] = {noCode, '-', ',', '/', '.'};
  // Move of l in the pass that finds the code, and the state after it (from the state table).
  const int move[4][5] = {{1, -2, 2, -1, 1}, {1, -2, 2, 0, 0}, {-1, -2, 2, 0, 0}, {0, -2, 2, -1, 1}};
  const State after[4][5] = {{Initial, Backward, Forward, Stopped, Stopped},
                             {Forward, Backward, Forward, Stopped, Stopped},
                             {Backward, Backward, Forward, Stopped, Stopped},
                             {Stopped, Backward, Forward, Stopped, Stopped}};
  // Initial: n 1, m and mm empty. Forward: n 1, m 0, mm 1. Backward: n 1, m 1, mm 0. Stopped: all
  // three Integer 0.
  auto expectState = [](const Momentum& f, State s, const std::string& name) {
    switch (s) {
      case Initial:
        EXPECT_TRUE(f.n.identical(i2(1)) && f.m.isEmpty() && f.mm.isEmpty()) << name;
        break;
      case Forward:
        EXPECT_TRUE(f.n.identical(i2(1)) && f.m.identical(i2(0)) && f.mm.identical(i2(1))) << name;
        break;
      case Backward:
        EXPECT_TRUE(f.n.identical(i2(1)) && f.m.identical(i2(1)) && f.mm.identical(i2(0))) << name;
        break;
      case Stopped:
        EXPECT_TRUE(f.n.identical(i2(0)) && f.m.identical(i2(0)) && f.mm.identical(i2(0))) << name;
        break;
    }
  };
  for (int s = 0; s < 4; ++s) {
    for (int c = 0; c < 5; ++c) {
      const std::string name = std::string(stateName[s]) + " + " + (codes[c] ? std::string(1, codes[c]) : "none");
      Viewer v;
      for (const auto& [pass, events] : reach[s].events) v.host.at(endOfPass(pass), events);
      // The code arrives at the end of the pass that reaches the state, so the one extra pass is
      // the pass that finds it.
      if (codes[c] != noCode) v.host.at(endOfPass(reach[s].passes), {key(codes[c])});
      ASSERT_EQ(v.runPasses(reach[s].passes + 1).outcome, Outcome::Stopped) << name;
      const auto frames = v.passFrames();
      ASSERT_EQ(frames.size(), static_cast<std::size_t>(reach[s].passes + 1)) << name;
      const int before = frames[frames.size() - 2];
      // Adding kFrames keeps the sum non-negative before %: backward on 22 with ',' gives (22 + 2
      // + 24) % 24 = 0.
      EXPECT_EQ(frames.back(), (before + move[s][c] + kFrames) % kFrames) << name;
      expectState(v.form, after[s][c], name);
    }
  }
}

TEST(PlaybackStates, EveryPassAssignsAPictureAlsoWhenStopped) {
  Viewer v;
  v.host.at(endOfPass(1), {key('.')});
  ASSERT_EQ(v.runPasses(6).outcome, Outcome::Stopped);
  // Stopped passes still assign: six passes give six entries, the last five on frame 2, and l
  // stays Integer 2.
  EXPECT_EQ(show(v.passFrames()), "1 2 2 2 2 2 ");
  EXPECT_VALUE(v.form.l, i2(2));
}

// --- the wait ----------------------------------------------------------------------------------

TEST(Delay, CountsFloorOfKPlusOneThenProcessesEventsOnce) {
  struct Case {
    const char* name;
    Value k;
    std::int32_t iterations;
  };
  // The count is floor(k) + 1 and never negative. 2.9 gives 2 + 1 = 3, 0.4 gives 1, -0.5 gives -1
  // + 1 = 0, -3 gives 0 rather than -2, and an empty k counts as 0. The far corner's k,
  // 13,324.785, gives 13,325.
  const Case cases[] = {
      {"Long 1,000,000 (set-up)", i4(1000000), 1000001},
      {"Integer 10,000 (manual mode)", i2(10000), 10001},
      {"Single 0", r4(0.0F), 1},
      {"Single 0.4", r4(0.4F), 1},
      {"Single 2.9", r4(2.9F), 3},
      {"Single far corner", r4(static_cast<float>(14.882831573486328 * 30.0 * 29.84375)), 13325},
      {"Single -0.5", r4(-0.5F), 0},
      {"Single -3", r4(-3.0F), 0},
      {"Empty", Value{}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Viewer v;
    v.form.k = c.k;
    const Value counter = MomentumAccess::delay(v.form);
    EXPECT_EQ(values::toLong(counter), c.iterations) << c.name;
    // The wait processes events exactly once and leaves k as it found it.
    EXPECT_EQ(v.host.eventCalls(), 1) << c.name;
    EXPECT_VALUE(v.form.k, c.k);
  }
}

// --- keys --------------------------------------------------------------------------------------

TEST(KeyPress, CommandCharactersStoreTheirCodeAndNothingElseChanges) {
  // Codes stored in n by each command character; every other code leaves n alone.
  const std::map<int, std::int16_t> table = {{'-', -1}, {'+', 3}, {',', 3}, {'/', -2},
                                             {'*', 2},  {'.', 2}, {' ', 2}};
  // Every 16-bit code except 27, Escape, which ends the program and is tested below: 65,535 fresh
  // forms in all.
  for (int code = -32768; code <= 32767; ++code) {
    if (code == 27) continue;
    SCOPED_TRACE("code " + std::to_string(code));
    ScriptedHost host;
    Momentum form(host);
    // A Single sentinel in n shows any store. nm 1 is the manual mode the clicks below enter, so
    // keys must store codes there too.
    const Value sentinel = r4(7.5F);
    form.n = sentinel;
    form.nm = i2(1);
    std::int16_t keyAscii = static_cast<std::int16_t>(code);
    form.Picture1_KeyPress(keyAscii);
    // keyAscii is passed by reference and must come back unchanged.
    EXPECT_EQ(keyAscii, static_cast<std::int16_t>(code)) << "code " << code << " was changed";
    const auto entry = table.find(code);
    if (entry != table.end()) {
      EXPECT_VALUE(form.n, i2(entry->second));
    } else if (!form.n.identical(sentinel)) {
      ADD_FAILURE() << "code " << code << " changed n to " << form.n.describe();
    }
    // Keys touch n alone: m, mm, k and l stay empty and nm stays 1.
    EXPECT_TRUE(form.m.isEmpty() && form.mm.isEmpty() && form.k.isEmpty() && form.l.isEmpty()) << "code " << code;
    EXPECT_VALUE(form.nm, i2(1));
  }
}

TEST(KeyPress, EscapeEndsTheProgramInEveryState) {
  struct Case {
    const char* name;
    std::map<int, std::vector<Event>> events;  // by event-processing call
    int escapeAt;                              // event-processing call
  };
  const Case cases[] = {
      {"during loading", {}, 7},
      {"initial run", {}, endOfPass(2)},
      {"forward run", {{endOfPass(1), {key(',')}}}, endOfPass(4)},
      {"backward run", {{endOfPass(1), {key('-')}}}, endOfPass(4)},
      {"stopped", {{endOfPass(1), {key('.')}}}, endOfPass(4)},
      {"manual mode", {{endOfPass(1), {Click{}, Move{1.0F, 3.0F}}}}, endOfPass(4)},
      {"code pending in the same processing", {{endOfPass(2), {key(',')}}}, endOfPass(2)},
  };
  for (const Case& c : cases) {
    Viewer v;
    for (const auto& [call, events] : c.events) v.host.at(call, events);
    // The '.' after Escape in the same processing must not be handled, so n never becomes Integer
    // 2.
    v.host.at(c.escapeAt, {Key{27}, key('.')});  // after the case's own events of that processing
    // Five calls past Escape give the run room to go on if Escape did not end it.
    v.host.stopAt(c.escapeAt + 5);
    const auto result = v.host.run(v.form);
    EXPECT_EQ(result.outcome, Outcome::Ended) << c.name;
    EXPECT_TRUE(v.host.windowHidden()) << c.name;
    // No event processing, and so no pass, follows the one that delivered Escape.
    EXPECT_EQ(v.host.eventCalls(), c.escapeAt) << c.name << ": no pass after Escape";
    EXPECT_FALSE(v.form.n.identical(i2(2))) << c.name << ": nothing after Escape runs";
  }
}

// --- pointer moves -----------------------------------------------------------------------------

TEST(MouseMove, AutomaticModeSetsThePaceOnly) {
  const float farX = 14.882831573486328F;
  const float farY = 29.84375F;
  struct Case {
    const char* name;
    float x, y;
    float k;
  };
  // The pace is k = X * 30 * Y as a Single. 10, 20 gives 6000; 7.5, 15 gives 3375; -1, 10 gives
  // -300; -1, -1 gives 30. A coordinate of 0 gives 0.
  const Case cases[] = {
      {"left edge", 0.0F, 12.0F, 0.0F},
      {"top edge", 9.0F, 0.0F, 0.0F},
      {"10, 20", 10.0F, 20.0F, 6000.0F},
      {"7.5, 15", 7.5F, 15.0F, 3375.0F},
      {"middle", 7.441415786743164F, 14.921875F, static_cast<float>(7.441415786743164 * 30.0 * 14.921875)},
      {"X negative", -1.0F, 10.0F, -300.0F},
      {"both negative", -1.0F, -1.0F, 30.0F},
      {"far corner", farX, farY, static_cast<float>(static_cast<double>(farX) * 30.0 * static_cast<double>(farY))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host;
    Momentum form(host);
    // An arbitrary run state: in automatic mode the move must leave n, l, m and mm alone and must
    // not record yyy.
    form.n = i2(3);
    form.l = i2(5);
    form.m = i2(0);
    form.mm = i2(1);
    form.Picture1_MouseMove(1, 4, c.x, c.y);
    EXPECT_VALUE(form.k, r4(c.k));
    EXPECT_VALUE(form.n, i2(3));
    EXPECT_VALUE(form.l, i2(5));
    EXPECT_VALUE(form.m, i2(0));
    EXPECT_VALUE(form.mm, i2(1));
    EXPECT_TRUE(form.yyy.isEmpty()) << c.name;
  }
  // The far corner's pace is 13,324.785 rounded to single precision: 13,325 iterations.
  ScriptedHost host;
  Momentum form(host);
  form.Picture1_MouseMove(0, 0, farX, farY);
  // The product is computed wider and then rounded to a Single, and delay() then counts
  // floor(13,324.785) + 1.
  EXPECT_NEAR(form.k.asSingle(), 13324.785F, 0.001F);
  EXPECT_EQ(values::toLong(MomentumAccess::delay(form)), 13325);
}

TEST(MouseMove, OverflowRaisesAndStoresNothing) {
  ScriptedHost host;
  Momentum form(host);
  form.k = i2(10000);
  try {
    // 3e38 * 30 is beyond a Single's range; the error comes before any store, so k keeps its
    // Integer 10000.
    form.Picture1_MouseMove(0, 0, 3.0e38F, 2.0F);
    ADD_FAILURE() << "no run-time error";
  } catch (const values::RuntimeError& e) {
    EXPECT_EQ(e.number(), values::ErrorNumber::Overflow);
  }
  EXPECT_VALUE(form.k, i2(10000));
}

TEST(MouseMove, ManualModeIssuesOneStepByTheDirectionOfY) {
  struct Case {
    const char* name;
    Value yyyBefore;
    std::vector<float> ys;  // moves in one event processing
    std::int16_t command;
  };
  // n is 2 when Y is at least yyy or yyy is empty, and -2 when Y is smaller. With several moves
  // each is compared with the Y before it and the last comparison decides: 6 then 5 gives -2.
  const Case cases[] = {
      {"first move, yyy empty", Value{}, {3.0F}, 2},
      {"first move at Y 0", Value{}, {0.0F}, 2},
      {"Y unchanged", r4(4.0F), {4.0F}, 2},
      {"down", r4(4.0F), {4.5F}, 2},
      {"up", r4(4.0F), {3.5F}, -2},
      {"down then up", r4(4.0F), {6.0F, 5.0F}, -2},
      {"up then down", r4(4.0F), {2.0F, 2.5F}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHost host;
    Momentum form(host);
    form.nm = i2(1);
    form.yyy = c.yyyBefore;
    // In manual mode a move sets k to Integer 10000, here replacing a Long.
    form.k = i4(1000000);
    for (float y : c.ys) form.Picture1_MouseMove(0, 0, 123.0F, y);
    EXPECT_VALUE(form.k, i2(10000));
    EXPECT_VALUE(form.n, i2(c.command));
    // yyy keeps the last Y, as a Single.
    EXPECT_VALUE(form.yyy, r4(c.ys.back()));
  }
}

TEST(MouseMove, ManualStepsInTheLoopAtMostOneFramePerPass) {
  Viewer v;
  v.host.at(endOfPass(2), {key('.'), Click{}});                           // stopped on 3, manual mode
  v.host.at(endOfPass(3), {Move{1.0F, 5.0F}});                            // down: +1
  v.host.at(endOfPass(4), {Move{1.0F, 6.0F}, Move{1.0F, 7.0F}});          // down twice: +1 once
  v.host.at(endOfPass(5), {Move{1.0F, 9.0F}, Move{1.0F, 8.0F}});          // down then up: -1
  v.host.at(endOfPass(7), {Move{1.0F, 8.0F}});                            // unchanged: +1
  ASSERT_EQ(v.runPasses(9).outcome, Outcome::Stopped);
  // Pass 4 acts on the first move (yyy empty, +1), pass 5 on two downs as a single +1, pass 6 on 9
  // then 8 (-1), pass 7 on nothing and pass 8 on an equal Y (+1).
  EXPECT_EQ(show(v.passFrames()), "1 2 3 4 5 4 4 5 5 ");
  EXPECT_VALUE(v.form.k, i2(10000));
}

// --- mode switch and end -------------------------------------------------------------------------

TEST(Click, InterruptedBackwardRunResumes) {
  Viewer v;
  v.host.at(endOfPass(1), {key('-')});                       // backward run: 23, 22, ...
  v.host.at(endOfPass(3), {Click{}});                        // manual mode; the run goes on
  v.host.at(endOfPass(5), {Move{1.0F, 10.0F}});              // Y grew: stops without moving (m is 1)
  v.host.at(endOfPass(7), {Move{1.0F, 11.0F}});              // one step forwards
  v.host.at(endOfPass(8), {Move{1.0F, 10.5F}});              // one step back
  v.host.at(endOfPass(9), {Move{1.0F, 9.0F}, Click{}});      // up, then automatic again
  ASSERT_EQ(v.runPasses(13).outcome, Outcome::Stopped);
  // The click's restore replaces the last move's -2: the backward run goes on from frame 20.
  EXPECT_EQ(show(v.passFrames()), "1 23 22 21 20 20 20 21 20 19 18 17 16 ");
  // Leaving manual mode sets nm to 0 but leaves k at the manual Integer 10000.
  EXPECT_VALUE(v.form.nm, i2(0));
  EXPECT_VALUE(v.form.n, i2(1));
  EXPECT_VALUE(v.form.m, i2(1));
  EXPECT_VALUE(v.form.mm, i2(0));
  EXPECT_VALUE(v.form.k, i2(10000));
}

// A click into manual mode copies n, mm and m to n1, mm1 and m1 and sets nm to 1; the next click
// copies them back and sets nm to 0. The empty mm stays empty both ways.
TEST(Click, SaveAndRestoreCopyKindAndValue) {
  struct Case {
    const char* name;
    std::vector<Event> events;  // in one event processing, from the initial state's fields below
    Value n, mm, m, nm;         // afterwards
    Value n1, mm1, m1;
  };
  // Fields before: n Integer 1, mm empty, m Integer 0 (a mix), nm empty.
  const Case cases[] = {
      {"enter", {Click{}}, i2(1), Value{}, i2(0), i2(1), i2(1), Value{}, i2(0)},
      {"enter and leave", {Click{}, Click{}}, i2(1), Value{}, i2(0), i2(0), i2(1), Value{}, i2(0)},
      {"pending code saved", {key('-'), Click{}}, i2(-1), Value{}, i2(0), i2(1), i2(-1), Value{}, i2(0)},
      {"keys in manual mode overwritten on leaving",
       {Click{}, key(','), Click{}}, i2(1), Value{}, i2(0), i2(0), i2(1), Value{}, i2(0)},
      {"three clicks", {Click{}, Click{}, Click{}}, i2(1), Value{}, i2(0), i2(1), i2(1), Value{}, i2(0)},
  };
  for (const Case& c : cases) {
    ScriptedHost host;
    Momentum form(host);
    form.n = i2(1);
    form.m = i2(0);
    // bind and doEvents run one event processing with no loop, which delivers call 1's events.
    host.bind(form);
    host.at(1, c.events);
    host.doEvents();
    SCOPED_TRACE(c.name);
    EXPECT_VALUE(form.n, c.n);
    EXPECT_VALUE(form.mm, c.mm);
    EXPECT_VALUE(form.m, c.m);
    EXPECT_VALUE(form.nm, c.nm);
    EXPECT_VALUE(form.n1, c.n1);
    EXPECT_VALUE(form.mm1, c.mm1);
    EXPECT_VALUE(form.m1, c.m1);
  }
}

TEST(Click, PendingCodeRunsInManualModeAndAgainAfterLeaving) {
  Viewer v;
  v.host.at(endOfPass(2), {key('.'), Click{}});  // code 2 pending at the click: saved with the run state
  v.host.at(endOfPass(4), {Click{}});            // leaving puts 2 back: one more step
  ASSERT_EQ(v.runPasses(7).outcome, Outcome::Stopped);
  // Pass 3 takes the pending 2 as a step to 3 in manual mode. The click after pass 4 puts 2 back,
  // so pass 5 steps to 4 and the form then stands.
  EXPECT_EQ(show(v.passFrames()), "1 2 3 3 4 4 4 ");
}

TEST(Click, ClickDuringLoadingStartsTheLoopInManualMode) {
  struct Case {
    const char* name;
    std::vector<Event> loading;  // at event-processing call 5
    std::string frames;          // passes 1..6; a click at the end of pass 3 leaves manual mode
    Value nm;                    // after pass 2
  };
  // The set-up after loading resets n to 1 but not nm, so a single click leaves manual mode on.
  // Leaving then puts back the n saved during loading: empty, so the run stands, or -1 from '-',
  // so it jumps back two and runs backwards.
  const Case cases[] = {
      {"one click: manual, then stands (empty n put back)", {Click{}}, "1 2 3 3 3 3 ", i2(1)},
      {"two clicks: automatic", {Click{}, Click{}}, "1 2 3 3 3 3 ", i2(0)},
      {"key then click: code put back when leaving", {key('-'), Click{}}, "1 2 3 1 0 23 ", i2(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Viewer v;
      v.host.at(5, c.loading);
      ASSERT_EQ(v.runPasses(2).outcome, Outcome::Stopped) << c.name;
      EXPECT_VALUE(v.form.nm, c.nm);
      EXPECT_VALUE(v.form.n, i2(1));
    }
    // The second run is made only when the loading events left manual mode on, so that the click
    // after pass 3 leaves it.
    if (c.nm.identical(i2(1))) {
      Viewer v;
      v.host.at(5, c.loading);
      v.host.at(endOfPass(3), {Click{}});
      ASSERT_EQ(v.runPasses(6).outcome, Outcome::Stopped) << c.name;
      EXPECT_EQ(show(v.passFrames()), c.frames) << c.name;
    }
  }
}

TEST(Click, YyyCarriesOverBetweenManualPeriods) {
  Viewer v;
  v.host.at(endOfPass(2), {key('.'), Click{}, Move{1.0F, 20.0F}});  // manual: yyy = 20
  v.host.at(endOfPass(3), {Click{}, Move{1.0F, 2.0F}, Click{}});     // automatic move; manual again
  v.host.at(endOfPass(4), {Move{1.0F, 10.0F}});                      // 10 < 20: one step back
  ASSERT_EQ(v.runPasses(5).outcome, Outcome::Stopped);
  // The automatic move at Y 2 leaves yyy at 20, so 10 counts as up and pass 5 steps back from 4 to
  // 3.
  EXPECT_EQ(show(v.passFrames()), "1 2 3 4 3 ");
}

TEST(DblClick, EndsTheProgramInEitherMode) {
  for (const bool manual : {false, true}) {
    SCOPED_TRACE(manual ? "manual" : "automatic");
    Viewer v;
    if (manual) v.host.at(endOfPass(1), {Click{}});
    // Click, then DblClick, then '.': whatever mode the click left, the double click ends the run
    // and the '.' is never handled.
    v.host.at(endOfPass(3), {Click{}, DblClick{}, key('.')});
    v.host.stopAt(endOfPass(5));
    EXPECT_EQ(v.host.run(v.form).outcome, Outcome::Ended) << (manual ? "manual" : "automatic");
    EXPECT_TRUE(v.host.windowHidden());
    // No event processing follows the one that delivered the double click.
    EXPECT_EQ(v.host.eventCalls(), endOfPass(3));
    EXPECT_FALSE(v.form.n.identical(i2(2)));
  }
}

}  // namespace
}  // namespace zolvek::viewer
