// The SDL host under the dummy video driver: the window it builds, how a run starts and ends, the
// events that reach Picture1's handlers, and what a paint puts on the screen. Events are pushed into
// SDL's queue and handled by doEvents(); SDL is shut down, its queue with it, after every run.
#include <gtest/gtest.h>

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "harness/ChildProcess.h"
#include "runtime/sdl/Jpeg.h"
#include "runtime/values/CountedLoop.h"
#include "runtime/values/RuntimeError.h"
#include "runtime/sdl/SdlHost.h"
#include "runtime/sdl/PictureTable.h"
#include "runtime/sdl/SdlPtr.h"
#include "tests/jpeg_fixture.h"
#include "tests/support/CountedWait.h"

namespace zolvek::sdl {
namespace {

using namespace std::chrono_literals;
using platform::FormEvents;
using platform::Picture;
using platform::PictureRef;
using platform::WindowLayout;
using values::ErrorNumber;
using values::RuntimeError;
using values::PaceKeeper;
using values::paceRounds;

constexpr auto kTimeout = 5s;  // for anything a test waits for

// Picture1's inner area in the client area, as the layout below gives it.
constexpr int kInnerLeft = 2, kInnerTop = 2, kInnerWidth = 1014, kInnerHeight = 764;
// The user scale that Picture1's inner area of 1014 x 764 pixels maps onto. userX below turns
// pixel column 509 into 14.882831573486328 * (509 - 2) / 1014, which is exactly half the width,
// 7.441415786743164. Row 384 gives 29.84375 * 382 / 764 = 14.921875.
constexpr float kScaleWidth = 14.882831573486328f, kScaleHeight = 29.84375f;

// Image<K>'s picture: 1024 x 768; colour(K) left of column 1008 and above row 720, green below
// row 720, blue from column 1008 on. Block-aligned edges, so the JPEG keeps them sharp.
constexpr std::uint32_t kBlue = 0x0000FF, kGreen = 0x00FF00;
// The shift binds tighter than the ors, so k * 9 lands in the green byte. Image1 gets 0xC00920 and
// Image24 gets 0xC0D820. Since 9 * 24 = 216 stays below 256, the green byte never carries into
// red, and the 24 colours all differ.
std::uint32_t colourOf(int k) { return static_cast<std::uint32_t>(0xC00000 | (k * 9) << 8 | 0x20); }

// A title with runs of spaces inside and in front, as a window's title may have: the host passes it
// on as it is.
constexpr char kTitle[] = "   A window      with  gaps, kept:  , . /    ESC";

const std::vector<std::vector<std::uint8_t>>& frameJpegs() {
  static const auto jpegs = [] {
    std::vector<std::vector<std::uint8_t>> v;
    for (int k = 1; k <= 24; ++k) {
      v.push_back(test::encodeJpeg(test::makeImage(1024, 768, [k](int x, int y) {
        return x >= 1008 ? kBlue : y >= 720 ? kGreen : colourOf(k);
      })));
    }
    return v;
  }();
  return jpegs;
}

// The client area is 1018 x 743, but the picture box is 768 high. Rows below client row 742
// therefore lie outside the window, which the pointer and paint tests rely on. A border of 2
// leaves an inner area of 1018 - 4 = 1014 by 768 - 4 = 764, as kInner* state.
WindowLayout testWindow(const std::vector<std::vector<std::uint8_t>>& jpegs = frameJpegs()) {
  WindowLayout window;
  window.title = kTitle;
  window.clientWidth = 1018;
  window.clientHeight = 743;
  window.pictureBox = {0, 0, 1018, 768};
  window.border = 2;
  window.scale = {0.0f, 0.0f, kScaleWidth, kScaleHeight};
  // This copies only the first 24 entries, so the vector passed in must hold at least 24.
  for (std::size_t i = 0; i < 24; ++i) window.pictures.push_back(jpegs[i]);
  return window;
}

// ---- Pushed events -----------------------------------------------------------------------------

void push(SDL_Event event) {
  // SDL_PushEvent returns 1 when the event is queued. Any other result throws with SDL's message,
  // so a lost event fails the test instead of being silently missing.
  if (SDL_PushEvent(&event) != 1) throw std::runtime_error(std::string("SDL_PushEvent: ") + SDL_GetError());
}

SDL_Event keyDown(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  // The scancode is derived from the keycode so the event looks like one from a real keyboard.
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  return e;
}

SDL_Event textInput(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // SDL_strlcpy truncates to the fixed text buffer and always terminates it. A long string is cut
  // short rather than overrunning the event.
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  return e;
}

SDL_Event motion(int x, int y, Uint32 buttons = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  // The button state is a mask of SDL_BUTTON_*MASK bits. The pointer tests expect left, right and
  // middle to arrive as 1, 2 and 4.
  e.motion.state = buttons;
  return e;
}

SDL_Event button(Uint32 type, Uint8 which, int x, int y, Uint8 clicks = 1) {
  SDL_Event e{};
  e.type = type;
  e.button.button = which;
  // The state follows the event type, so press() and release() need only pass the type. The click
  // count is what the host reads to tell a double click from a single one.
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  e.button.clicks = clicks;
  return e;
}

SDL_Event press(int x, int y, Uint8 clicks = 1, Uint8 which = SDL_BUTTON_LEFT) {
  return button(SDL_MOUSEBUTTONDOWN, which, x, y, clicks);
}
SDL_Event release(int x, int y, Uint8 clicks = 1, Uint8 which = SDL_BUTTON_LEFT) {
  return button(SDL_MOUSEBUTTONUP, which, x, y, clicks);
}

// This is the event SDL queues for a window's close box.
SDL_Event quitRequest() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

// ---- A form that records what reaches it ---------------------------------------------------------

struct Move {
  // Button and shift are stored as the handler gets them, and x and y in the user scale, so cases
  // can compare them with ==.
  std::int16_t button, shift;
  float x, y;
};

// Each handler records its call in order in `calls`, and key codes and moves also in their own
// vectors. The public knobs decide whether Form_Activate and Escape end the program.
class RecordingForm final : public FormEvents {
 public:
  explicit RecordingForm(SdlHost& host) : host_(host) {}

  std::function<void()> activate;     // what Form_Activate does; then it ends the program
  bool returnFromActivate = false;    // Form_Activate returns instead of ending
  bool endOnEscape = true;            // Escape hides the window and ends the program
  std::function<void(std::int16_t)> onKey;

  int activations = 0;
  std::vector<std::string> calls;  // "KeyPress 43", "MouseMove", "Click", "DblClick"
  std::vector<std::int16_t> keys;
  std::vector<Move> moves;

  void Form_Activate() override {
    ++activations;
    if (activate) activate();
    // By default every activation ends the run once the test body in `activate` is done. That way
    // a test's checks run inside the live window and the run then returns.
    if (!returnFromActivate) host_.end();
  }
  void Picture1_KeyPress(std::int16_t& KeyAscii) override {
    // The code is recorded before onKey runs, so a key whose handler raises an error is still in
    // `keys`.
    keys.push_back(KeyAscii);
    calls.push_back("KeyPress " + std::to_string(KeyAscii));
    if (onKey) onKey(KeyAscii);
    // 27 is the code the keys test expects for Escape.
    if (KeyAscii == 27 && endOnEscape) {
      host_.hideWindow();
      host_.end();
    }
  }
  void Picture1_MouseMove(std::int16_t Button, std::int16_t Shift, float X, float Y) override {
    moves.push_back({Button, Shift, X, Y});
    calls.push_back("MouseMove");
  }
  void Picture1_Click() override { calls.push_back("Click"); }
  void Picture1_DblClick() override { calls.push_back("DblClick"); }

 private:
  SdlHost& host_;
};

// Processes events until the program ends; a run that does not end in time fails.
void processUntilEnd(SdlHost& host) {
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  // The loop has no break. It is left only if doEvents() does not return normally, as when the
  // program ends. Otherwise it spins for kTimeout with a 1 ms pause per call and then throws.
  while (std::chrono::steady_clock::now() < deadline) {
    host.doEvents();
    std::this_thread::sleep_for(1ms);
  }
  throw std::runtime_error("the program did not end in time");
}

class SdlHostTest : public ::testing::Test {
 protected:
  // The dummy driver is set once for the suite, before any fixture builds its host. It lets
  // windows and renderers exist without a display.
  static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

  // host is declared before form because form keeps a reference to it. Members are built in
  // declaration order and destroyed in reverse, so host outlives form.
  SdlHost host{testWindow(), {}};
  RecordingForm form{host};
};

// ---- The window ---------------------------------------------------------------------------------

TEST_F(SdlHostTest, BuildsTheWindowFromTheLayout) {
  form.activate = [&] {
    SDL_Window* window = host.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(std::string(SDL_GetWindowTitle(window)), kTitle);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, 1018);
    EXPECT_EQ(h, 743);
    const Uint32 flags = SDL_GetWindowFlags(window);
    EXPECT_NE(flags & SDL_WINDOW_SHOWN, 0u);
    // The window must be neither resizable nor high-DPI, so its pixel size matches the layout
    // exactly.
    EXPECT_EQ(flags & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_EQ(flags & SDL_WINDOW_ALLOW_HIGHDPI, 0u);
    EXPECT_NE(host.windowId(), 0u);
  };
  EXPECT_EQ(host.run(form), 0);
  EXPECT_EQ(form.activations, 1);
  EXPECT_EQ(host.window(), nullptr) << "SDL is shut down after the run";
}

TEST_F(SdlHostTest, HoldsEachPictureOnceAndShowsOnlyItsOwn) {
  form.activate = [&] {
    std::set<const Picture*> distinct;
    for (int k = 1; k <= 24; ++k) {
      const PictureRef p = host.imagePicture(k);
      ASSERT_NE(p, nullptr) << "Image" << k;
      EXPECT_EQ(p->width(), 1024) << "Image" << k;
      EXPECT_EQ(p->height(), 768) << "Image" << k;
      EXPECT_EQ(host.imagePicture(k), p) << "Image" << k << " gives the same picture every time";
      distinct.insert(p.get());
    }
    EXPECT_EQ(distinct.size(), 24u);
    for (int k : {0, 25, -1}) {
      try {
        host.imagePicture(k);
        ADD_FAILURE() << "Image" << k << " exists";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), ErrorNumber::SubscriptOutOfRange) << "Image" << k;
      }
    }
    struct Foreign {
      const char* name;
      PictureRef picture;
    };
    // Picture's first constructor argument is the slot, as the table test shows with
    // handle(i)->slot() == i. Image3's slot is therefore 2. A handle built by hand with that slot
    // and the right size must still be refused.
    const Foreign foreign[] = {
        {"a handle made by hand, naming Image3's slot", std::make_shared<const Picture>(2, 1024, 768)},
        {"a handle naming no slot", std::make_shared<const Picture>(24, 1024, 768)},
        {"null", nullptr},
    };
    for (const Foreign& f : foreign) {
      EXPECT_FALSE(host.showPicture(f.picture)) << f.name;
      // A refused handle leaves nothing shown; no earlier picture was shown here.
      EXPECT_EQ(host.shownPicture(), nullptr) << f.name;
    }
    // Only a handle that came from imagePicture is accepted, and shownPicture then gives back that
    // same handle.
    EXPECT_TRUE(host.showPicture(host.imagePicture(3)));
    EXPECT_EQ(host.shownPicture(), host.imagePicture(3));
  };
  EXPECT_EQ(host.run(form), 0);
}

TEST_F(SdlHostTest, ShowsNoPictureOfAnEarlierRun) {
  PictureRef earlier;
  form.activate = [&] { earlier = host.imagePicture(1); };
  ASSERT_EQ(host.run(form), 0);
  ASSERT_NE(earlier, nullptr);
  form.activate = [&] {
    // The handle from the first run still names Image1's slot. The host refuses it because each
    // run builds a fresh table with new handles.
    EXPECT_FALSE(host.showPicture(earlier)) << "Image1's picture of the earlier run";
    EXPECT_NE(host.imagePicture(1), earlier) << "each run makes its own pictures";
    EXPECT_TRUE(host.showPicture(host.imagePicture(1)));
  };
  EXPECT_EQ(host.run(form), 0);
}

// The decoded pixels of a picture are freed at its upload: what the host keeps of them is always
// that of the pictures not uploaded yet.
TEST_F(SdlHostTest, UploadsImage1BeforeActivationAndTheOthersOnePerEventCall) {
  // A picture's size in bytes: 1024 * 768 pixels at 4 bytes each, 3,145,728. This is the unit that
  // decodedBytesKept counts in.
  constexpr std::size_t kPictureBytes = 1024 * 768 * 4;
  auto uploadedCount = [&] {
    int n = 0;
    for (int k = 1; k <= 24; ++k) n += host.pictureUploaded(k) ? 1 : 0;
    return n;
  };
  form.activate = [&] {
    EXPECT_TRUE(host.pictureUploaded(1));
    EXPECT_EQ(uploadedCount(), 1);
    // All 24 are decoded before the activation, but only Image1 is uploaded, so 23 pictures'
    // pixels are kept.
    EXPECT_EQ(host.decodedBytesKept(), 23 * kPictureBytes) << "before the activation";
    // Showing a picture uploads it at once, even out of turn. Image24 is uploaded here ahead of
    // Images 2 to 23.
    ASSERT_TRUE(host.showPicture(host.imagePicture(24))) << "shown before its turn";
    EXPECT_TRUE(host.pictureUploaded(24));
    EXPECT_EQ(host.decodedBytesKept(), 22 * kPictureBytes) << "Image24 shown";
    for (int call = 1; call <= 23; ++call) {
      host.doEvents();
      // Before the loop Image1 and Image24 are uploaded. Each call uploads the next one in order,
      // so after call c there are 2 + c. Call 21 uploads Image22 and reaches 23. Call 22 uploads
      // Image23, skips the already uploaded Image24 and reaches 24. Call 23 adds none, hence the
      // min with 24.
      const int uploaded = std::min(2 + call, 24);
      EXPECT_EQ(uploadedCount(), uploaded) << "after event processing call " << call;
      EXPECT_EQ(host.decodedBytesKept(), static_cast<std::size_t>(24 - uploaded) * kPictureBytes)
          << "after event processing call " << call;
    }
    for (int k : {0, 25}) EXPECT_FALSE(host.pictureUploaded(k)) << "Image" << k;
  };
  EXPECT_EQ(host.run(form), 0);
  // Once the run is over, no picture counts as uploaded and no pixels are kept.
  EXPECT_FALSE(host.pictureUploaded(1)) << "after the run";
  EXPECT_EQ(host.decodedBytesKept(), 0u) << "after the run";
}

// ---- The pace ------------------------------------------------------------------------------------

// No counted loop of the window counts before the pace is known, however few event calls or paints
// come before it; the pace stays in force through the waits and event calls after it. After the run
// no pace is left in force or pending.
TEST_F(SdlHostTest, PutsThePaceInForceBeforeTheFirstCountedLoopAndKeepsIt) {
  struct Case {
    const char* name;
    bool showFrame;  // Image1's picture shown first, and painted by the first event call
    int eventCalls;  // before the first loop
  };
  const Case cases[] = {{"no picture shown, no event call", false, 0},
                        {"a picture shown, one event call", true, 1},
                        {"a picture shown, the loading's 23 event calls", true, 23}};
  // The counted wait gives the rounds it counted. The checks compare these with paceRounds() and
  // with the pace the host holds.
  const auto wait = doubles::countedWait;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form.activate = [&] {
      if (c.showFrame) {
        ASSERT_TRUE(host.showPicture(host.imagePicture(1)));
      }
      for (int i = 0; i < c.eventCalls; ++i) host.doEvents();
      // This is the first counted loop of the window. Whether 0, 1 or 23 event calls or a paint
      // came before it, it must already count and agree with the host's pace.
      const std::uint32_t rounds = wait(10);
      EXPECT_GT(rounds, 0u) << "the first loop counts without busy work";
      EXPECT_EQ(paceRounds(), rounds);
      ASSERT_TRUE(host.pace());
      EXPECT_EQ(host.pace()->rounds, rounds);
      // Waits long enough for the host to check the pace between them: it may correct it, never drop it.
      for (int i = 0; i < 2 * PaceKeeper::kWaits + 1; ++i) {
        // Each wait is given at least kMinAdvances so the host can check the pace between waits. 2
        // * kWaits + 1 waits give it more than two rounds of checks, and after each one the host's
        // pace must still be the one in force.
        const std::uint32_t counted = wait(static_cast<std::int32_t>(PaceKeeper::kMinAdvances));
        host.doEvents();
        EXPECT_GT(counted, 0u) << "wait " << i;
        EXPECT_EQ(host.pace()->rounds, paceRounds()) << "after wait " << i;
      }
    };
    EXPECT_EQ(host.run(form), 0);
    // After run() returns, a counted wait must count nothing, so no pace from the run is left
    // behind.
    EXPECT_EQ(wait(10), 0u) << "a loop after the run";
  }
}

// ---- The picture table -----------------------------------------------------------------------------

// Pictures of 8 x 4 pixels in a table whose textures a software renderer on a surface makes.
class PictureTableTest : public ::testing::Test {
 protected:
  // One picture: 8 * 4 pixels at 4 bytes each, 128 bytes.
  static constexpr std::size_t kPictureBytes = 8 * 4 * 4;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // A 16 x 16 surface stands behind the software renderer, so the table's textures need no
    // window. TearDown releases these in reverse order.
    surface_ = sdlOwn(SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_XRGB8888),
                      "SDL_CreateRGBSurfaceWithFormat");
    renderer_ = sdlOwn(SDL_CreateSoftwareRenderer(surface_.get()), "SDL_CreateSoftwareRenderer");
  }
  void TearDown() override {
    table_ = PictureTable{};  // its textures go before the renderer
    renderer_.reset();
    surface_.reset();
    SDL_Quit();
  }

  // The pixels are left zeroed because only their byte count matters to the table.
  static PixelImage picture() {
    PixelImage image;
    image.width = 8;
    image.height = 4;
    image.pixels.resize(kPictureBytes);
    return image;
  }
  // A table of `slots` slots, each filled but those in `empty`.
  PictureTable& fill(std::size_t slots, std::set<std::size_t> empty = {}) {
    // Assigning a new table drops any earlier table's textures while the renderer still exists.
    table_ = PictureTable(renderer_.get(), slots);
    for (std::size_t i = 0; i < slots; ++i) {
      if (empty.count(i) == 0) table_.add(i, picture());
    }
    return table_;
  }

  SdlPtr<SDL_Surface> surface_;
  SdlPtr<SDL_Renderer> renderer_;
  PictureTable table_;
};

TEST_F(PictureTableTest, FindsOnlyTheHandlesItMade) {
  // Four slots with slot 3 left empty. Slots 0 to 2 each get a handle carrying its slot and the 8
  // x 4 size.
  PictureTable& table = fill(4, {3});
  PictureTable other(renderer_.get(), 1);
  other.add(0, picture());
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_NE(table.handle(i), nullptr) << "slot " << i;
    EXPECT_EQ(table.handle(i)->slot(), i) << "slot " << i;
    EXPECT_EQ(table.handle(i)->width(), 8) << "slot " << i;
    EXPECT_EQ(table.handle(i)->height(), 4) << "slot " << i;
    // find takes the raw pointer and gives the slot of a handle this table made.
    EXPECT_EQ(table.find(table.handle(i).get()), i) << "slot " << i << "'s own handle";
  }
  EXPECT_EQ(table.handle(3), nullptr) << "the empty slot";
  struct Case {
    const char* name;
    PictureRef picture;
  };
  // Each foreign handle would match by slot number or size alone. find must return no slot for all
  // of them, so a handle is recognised only as the very object the table made.
  const Case foreign[] = {
      {"null", nullptr},
      {"made by hand, naming slot 1", std::make_shared<const Picture>(1, 8, 4)},
      {"another table's, naming slot 0", other.handle(0)},
      {"naming the empty slot 3", std::make_shared<const Picture>(3, 8, 4)},
      {"naming slot 4, past the end", std::make_shared<const Picture>(4, 8, 4)},
  };
  for (const Case& c : foreign) EXPECT_EQ(table.find(c.picture.get()), std::nullopt) << c.name;
  other = PictureTable{};
}

// The four slots are filled and nothing is uploaded, so all 4 * 128 bytes are kept.
TEST_F(PictureTableTest, UploadsInSlotOrderOrWhenWantedOnceAndFreesThePixels) {
  PictureTable& table = fill(4);
  EXPECT_EQ(table.decodedBytes(), 4 * kPictureBytes) << "before any upload";
  std::vector<SDL_Texture*> textures(4, nullptr);
  struct Step {
    const char* name;
    std::function<bool()> act;  // what it gives: for uploadNext(), whether all are uploaded
    bool gives;
    std::vector<bool> uploaded;
  };
  // The steps run in order and each depends on the state the previous ones left. uploadNext gives
  // true once every slot is uploaded. It goes in slot order and passes over slots already
  // uploaded, so slot 3 finishes the table because slot 2 went early.
  const Step steps[] = {
      {"uploadNext: slot 0", [&] { return table.uploadNext(); }, false, {true, false, false, false}},
      {"texture(2): before its turn", [&] { return (textures[2] = table.texture(2)) != nullptr; }, true,
       {true, false, true, false}},
      {"uploadNext: slot 1", [&] { return table.uploadNext(); }, false, {true, true, true, false}},
      {"uploadNext: slot 3, past slot 2", [&] { return table.uploadNext(); }, true, {true, true, true, true}},
      {"uploadNext: nothing left", [&] { return table.uploadNext(); }, true, {true, true, true, true}},
      {"texture(2) again: the same texture", [&] { return table.texture(2) == textures[2]; }, true,
       {true, true, true, true}},
  };
  for (const Step& step : steps) {
    // The steps are not independent, so a failed step's name points to the first wrong state.
    EXPECT_EQ(step.act(), step.gives) << step.name;
    std::size_t notUploaded = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(table.uploaded(i), step.uploaded[i]) << step.name << ": slot " << i;
      if (!step.uploaded[i]) ++notUploaded;
    }
    // After each step, the kept pixels must be exactly those of the slots not uploaded yet, 128
    // bytes each.
    EXPECT_EQ(table.decodedBytes(), notUploaded * kPictureBytes) << step.name << ": the pixels kept";
  }
}

// ---- How a run ends -------------------------------------------------------------------------------

TEST(SdlHostEnd, StatusFollowsHowTheProgramEnds) {
  // This is set in the test itself because this test has no fixture to set it.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  struct Case {
    const char* name;
    std::function<void()> events;  // pushed in Form_Activate
    bool returnFromActivate;
    int status;
    const char* stderrPart;  // "" for none
  };
  // Every case but the last handles its events in processUntilEnd during Form_Activate. The last
  // one returns from Form_Activate and leaves its two events to the run's own event handling. The
  // status and stderr depend only on how the program ended.
  const Case cases[] = {
      {"Escape key", [] { push(keyDown(SDLK_ESCAPE)); }, false, 0, ""},
      {"close box (quit request)", [] { push(quitRequest()); }, false, 0, ""},
      {"SIGTERM, turned into a quit request by SDL", [] { ::raise(SIGTERM); }, false, 0, ""},
      {"run-time error in a handler", [] { push(textInput("x")); }, false, 1, "Run-time error '11':"},
      {"Form_Activate returns, then Escape", [] { push(textInput("a")); push(keyDown(SDLK_ESCAPE)); }, true, 0, ""},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh host and form, so an earlier case's end cannot carry over.
    SdlHost host(testWindow(), {});
    RecordingForm form(host);
    form.returnFromActivate = c.returnFromActivate;
    // The character x makes the key handler raise an error. The error-case run must then end with
    // status 1 and the run-time error text on stderr.
    form.onKey = [](std::int16_t code) {
      if (code == 'x') values::raise(ErrorNumber::DivisionByZero);
    };
    form.activate = [&] {
      c.events();
      if (!c.returnFromActivate) processUntilEnd(host);
    };
    ::testing::internal::CaptureStderr();
    // stderr is captured around run() only, so err holds what the run itself printed.
    const int status = host.run(form);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status) << c.name << "; stderr: " << err;
    if (*c.stderrPart != '\0') {
      EXPECT_NE(err.find(c.stderrPart), std::string::npos) << c.name << ": " << err;
    }
    // This case must pass both keys to Picture1 in order, the text a and then Escape's 27, before
    // Escape ends the run.
    if (c.returnFromActivate) {
      EXPECT_EQ(form.keys, (std::vector<std::int16_t>{'a', 27})) << c.name;
    }
  }
}

TEST(SdlHostEnd, PictureThatCannotBeDecodedStopsTheStart) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  auto jpegs = frameJpegs();
  // Halving Image7's JPEG cuts off its data. Decoding it at the start fails.
  jpegs[6].resize(jpegs[6].size() / 2);
  SdlHost host(testWindow(jpegs), {});
  RecordingForm form(host);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(host.run(form), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Image7"), std::string::npos) << err;
  EXPECT_NE(err.find("JPEG: "), std::string::npos) << err;
  // The start is stopped before Form_Activate, with status 1 and an error naming the picture and
  // the JPEG decoder.
  EXPECT_EQ(form.activations, 0);
}

// ---- Keys -----------------------------------------------------------------------------------------

TEST_F(SdlHostTest, KeysArriveAsTheCodesOfTheirCharacters) {
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<std::int16_t> codes;
  };
  // Keys with a character arrive from text events. Return, keypad Enter, Backspace, Tab and Escape
  // come from the key-down itself. A key-down with matching text, such as keypad +, gives one
  // code, not two. Characters beyond U+FFFF arrive as two UTF-16 surrogates, cast to int16 and so
  // negative.
  const Case cases[] = {
      {"command characters", {textInput("+"), textInput(","), textInput("-"), textInput("/")}, {43, 44, 45, 47}},
      {"more commands", {textInput("*"), textInput("."), textInput(" ")}, {42, 46, 32}},
      {"keypad + - * / . (as text)", {keyDown(SDLK_KP_PLUS), textInput("+"), keyDown(SDLK_KP_MINUS), textInput("-"),
                                      keyDown(SDLK_KP_MULTIPLY), textInput("*"), keyDown(SDLK_KP_DIVIDE),
                                      textInput("/"), keyDown(SDLK_KP_PERIOD), textInput(".")},
       {43, 45, 42, 47, 46}},
      {"letter: key press gives nothing, text gives the character", {keyDown(SDLK_a), textInput("a")}, {97}},
      {"several characters in one text", {textInput("ab1")}, {97, 98, 49}},
      {"Escape", {keyDown(SDLK_ESCAPE)}, {27}},
      {"Return, keypad Enter, Backspace, Tab", {keyDown(SDLK_RETURN), keyDown(SDLK_KP_ENTER), keyDown(SDLK_BACKSPACE),
                                                keyDown(SDLK_TAB)},
       {13, 13, 8, 9}},
      {"Latin-1 and beyond: UTF-16 code units", {textInput("\xC3\xA9"), textInput("\xE2\x82\xAC")}, {0xE9, 0x20AC}},
      {"outside the BMP: two surrogates, as 16-bit codes", {textInput("\xF0\x9F\x98\x80")},
       {static_cast<std::int16_t>(0xD83D), static_cast<std::int16_t>(0xDE00)}},
      {"malformed UTF-8: replacement character", {textInput("\xFF")}, {static_cast<std::int16_t>(0xFFFD)}},
      {"keys without a character", {keyDown(SDLK_LEFT), keyDown(SDLK_F1), keyDown(SDLK_LSHIFT)}, {}},
  };
  // Escape must not end the run here, so the later cases still get their turn.
  form.endOnEscape = false;
  form.activate = [&] {
    for (const Case& c : cases) {
      form.keys.clear();
      // Each case's events are queued before a single doEvents(), so they are handled in one call
      // and in order.
      for (const SDL_Event& e : c.events) push(e);
      host.doEvents();
      EXPECT_EQ(form.keys, c.codes) << c.name;
    }
  };
  EXPECT_EQ(host.run(form), 0);
}

// ---- Pointer -------------------------------------------------------------------------------------

float userX(int px) { return static_cast<float>(double{kScaleWidth} * (px - kInnerLeft) / kInnerWidth); }
float userY(int py) { return static_cast<float>(double{kScaleHeight} * (py - kInnerTop) / kInnerHeight); }

TEST_F(SdlHostTest, PointerMovesOverTheInnerAreaArriveInTheUserScale) {
  struct Case {
    const char* name;
    int x, y;
    Uint32 buttons;
    SDL_Keymod mod;
    bool delivered;
    Move want;
  };
  // Only pixels 2 to 1015 across and 2 to 742 down belong to Picture1. Column 1015 is the inner
  // area's last, and row 742 is the window's last. Shift is 1, ctrl 2 and alt 4, so shift plus
  // ctrl gives 3. Left plus middle, 1 + 4, gives 5.
  const Case cases[] = {
      {"inner area's top-left", 2, 2, 0, KMOD_NONE, true, {0, 0, 0.0f, 0.0f}},
      {"inner area's middle", 509, 384, 0, KMOD_NONE, true, {0, 0, 7.441415786743164f, 14.921875f}},
      {"last column, last visible row", 1015, 742, 0, KMOD_NONE, true, {0, 0, userX(1015), userY(742)}},
      {"left and middle buttons", 100, 50, SDL_BUTTON_LMASK | SDL_BUTTON_MMASK, KMOD_NONE, true,
       {5, 0, userX(100), userY(50)}},
      {"right button", 100, 50, SDL_BUTTON_RMASK, KMOD_NONE, true, {2, 0, userX(100), userY(50)}},
      {"shift and ctrl", 100, 50, 0, static_cast<SDL_Keymod>(KMOD_LSHIFT | KMOD_RCTRL), true,
       {0, 3, userX(100), userY(50)}},
      {"alt", 100, 50, 0, KMOD_LALT, true, {0, 4, userX(100), userY(50)}},
      {"outer border", 0, 100, 0, KMOD_NONE, false, {}},
      {"inner border, top-left", 1, 1, 0, KMOD_NONE, false, {}},
      {"right border", 1016, 100, 0, KMOD_NONE, false, {}},
      {"outside the window", -5, 100, 0, KMOD_NONE, false, {}},
  };
  form.activate = [&] {
    for (const Case& c : cases) {
      form.moves.clear();
      // The modifier state is set before the event is handled, since the shift argument is read
      // then. It is reset after each case so the state does not leak into the next one.
      SDL_SetModState(c.mod);
      push(motion(c.x, c.y, c.buttons));
      host.doEvents();
      SDL_SetModState(KMOD_NONE);
      ASSERT_EQ(form.moves.size(), c.delivered ? 1u : 0u) << c.name;
      if (!c.delivered) continue;
      const Move& m = form.moves.front();
      EXPECT_EQ(m.button, c.want.button) << c.name;
      EXPECT_EQ(m.shift, c.want.shift) << c.name;
      EXPECT_EQ(m.x, c.want.x) << c.name;
      EXPECT_EQ(m.y, c.want.y) << c.name;
    }
  };
  EXPECT_EQ(host.run(form), 0);
}

TEST_F(SdlHostTest, AButtonHeldAfterAPressOnPicture1CapturesThePointer) {
  form.activate = [&] {
    // A press inside the inner area captures the pointer. While the left button is held, moves
    // outside the window still reach Picture1 with values outside the scale, and the release off
    // the window still clicks.
    push(press(100, 100));
    push(motion(-10, 900, SDL_BUTTON_LMASK));   // left of and below the window
    push(motion(1500, -40, SDL_BUTTON_LMASK));  // right of and above it
    push(release(1500, -40));
    push(motion(-10, 900));  // released: no longer captured
    host.doEvents();
    // The fifth event, a move with no button after the release, must not be delivered. That leaves
    // only the two captured moves.
    ASSERT_EQ(form.moves.size(), 2u);
    EXPECT_EQ(form.moves[0].x, userX(-10));
    EXPECT_EQ(form.moves[0].y, userY(900));
    EXPECT_LT(form.moves[0].x, 0.0f);
    EXPECT_GT(form.moves[0].y, kScaleHeight);
    EXPECT_EQ(form.moves[1].x, userX(1500));
    EXPECT_EQ(form.moves[1].y, userY(-40));
    EXPECT_EQ(form.moves[1].button, 1);
    EXPECT_EQ(form.calls, (std::vector<std::string>{"MouseMove", "MouseMove", "Click"}));

    form.calls.clear();
    // A press on the border is not Picture1's, so it captures nothing. The later moves and release
    // outside are dropped.
    push(press(1, 1));  // on the border: not Picture1's
    push(motion(-10, 900, SDL_BUTTON_LMASK));
    push(release(-10, 900));
    host.doEvents();
    EXPECT_TRUE(form.calls.empty()) << form.calls.size() << " calls";

    push(press(100, 100));
    // A move with no button held ends the capture even before the release arrives. Neither this
    // move nor the release reaches Picture1.
    push(motion(-10, 900, 0));  // the release went astray: moves outside are not Picture1's any more
    push(release(-10, 900));
    host.doEvents();
    EXPECT_TRUE(form.calls.empty()) << form.calls.size() << " calls";
  };
  EXPECT_EQ(host.run(form), 0);
}

TEST_F(SdlHostTest, ClickAtReleaseThenDoubleClickAtTheSecondPress) {
  form.activate = [&] {
    push(press(300, 200, 1));
    host.doEvents();
    EXPECT_TRUE(form.calls.empty()) << "a press alone is no click";
    push(release(300, 200, 1));
    host.doEvents();
    EXPECT_EQ(form.calls, (std::vector<std::string>{"Click"}));
    // A press with a click count of 2 gives DblClick at once.
    push(press(300, 200, 2));
    host.doEvents();
    EXPECT_EQ(form.calls, (std::vector<std::string>{"Click", "DblClick"})) << "at the second press";
    // The release that ends the double click adds no Click. The third press and release give a
    // Click, because a count of 3 is not a double click.
    push(release(300, 200, 2));
    push(press(300, 200, 3));  // a third click is a click again
    push(release(300, 200, 3));
    // The right button's press and release add nothing.
    push(press(300, 200, 1, SDL_BUTTON_RIGHT));  // only the primary button clicks
    push(release(300, 200, 1, SDL_BUTTON_RIGHT));
    // This press captures the pointer, so its release off the window still gives the final Click.
    push(press(300, 200, 1));  // released off the window, still captured
    push(release(-50, 2000, 1));
    host.doEvents();
    EXPECT_EQ(form.calls, (std::vector<std::string>{"Click", "DblClick", "Click", "Click"}));
  };
  EXPECT_EQ(host.run(form), 0);
}

// ---- Painting -------------------------------------------------------------------------------------

std::uint32_t screenPixel(SDL_Renderer* renderer, int x, int y) {
  // A single pixel is read back as XRGB8888. The top byte is masked off so colours compare as
  // 0xRRGGBB.
  const SDL_Rect r{x, y, 1, 1};
  std::uint32_t pixel = 0;
  if (SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_XRGB8888, &pixel, 4) != 0) {
    throw std::runtime_error(std::string("SDL_RenderReadPixels: ") + SDL_GetError());
  }
  return pixel & 0xFFFFFF;
}

TEST_F(SdlHostTest, PaintsTheBorderAndThePictureUnscaledAndClipped) {
  struct Probe {
    const char* name;
    int x, y;
    std::uint32_t colour;
  };
  const std::uint32_t frame = colourOf(1);
  // Pixels 0 and 1 from each edge are the two border rings, and the picture starts at (2,2).
  // Scaled to 1014 wide, column 1003 would be 1003 * 1024 / 1014, about 1013, which is blue.
  // Unscaled it is the frame colour. In the same way, row 718 scaled to 764 high would be about
  // 721.8, which is green.
  const Probe probes[] = {  // [0] and [7] are read for the empty Picture1 too
      {"outer top-left: shadow", 0, 0, 0x808080},
      {"outer left: shadow", 0, 400, 0x808080},
      {"inner top-left: dark shadow", 1, 1, 0x404040},
      {"inner top: dark shadow", 500, 1, 0x404040},
      {"inner right: light", 1016, 400, 0xD4D4D4},
      {"outer right: highlight", 1017, 400, 0xFFFFFF},
      {"outer top-right corner: highlight", 1017, 0, 0xFFFFFF},
      {"picture's top-left at (2,2)", 2, 2, frame},
      {"picture column 1003: unscaled (scaled would be blue)", 1005, 100, frame},
      {"picture column 1008", 1010, 100, kBlue},
      {"picture column 1013, the last shown", 1015, 100, kBlue},
      {"picture row 718: unscaled (scaled would be green)", 500, 720, frame},
      {"picture row 721", 500, 723, kGreen},
      {"picture row 740, the last visible", 500, 742, kGreen},
  };
  std::vector<std::vector<std::uint32_t>> paints;  // the probes' colours at each paint
  // The observer runs at each paint and reads the probes from the renderer, so each entry in
  // paints is the screen as that paint left it.
  host.setPaintObserver([&] {
    std::vector<std::uint32_t> seen;
    for (const Probe& p : probes) seen.push_back(screenPixel(host.renderer(), p.x, p.y));
    paints.push_back(std::move(seen));
  });
  form.activate = [&] {
    // The probes are checked in every paint made so far, with a tolerance. The inner area must
    // show the face colour and the corner the shadow.
    host.doEvents();  // the window was shown: a paint of the empty Picture1 (border, face)
    const std::size_t before = paints.size();
    for (std::size_t i = 0; i < paints.size(); ++i) {
      const auto& seen = paints[i];
      EXPECT_TRUE(test::near(seen[7], 0xD4D4D4, 2))
          << "paint " << i << " of the empty Picture1, inner area: got " << std::hex << seen[7];
      EXPECT_EQ(seen[0], 0x808080u) << "paint " << i << " of the empty Picture1, " << probes[0].name << ": got "
                                    << std::hex << seen[0];
    }

    ASSERT_TRUE(host.showPicture(host.imagePicture(1)));
    host.doEvents();
    // Showing a picture and one doEvents() make exactly one paint. The JPEG's colours are compared
    // with a tolerance of 8.
    ASSERT_EQ(paints.size(), before + 1);
    for (std::size_t i = 0; i < std::size(probes); ++i) {
      const std::uint32_t got = paints.back()[i];
      EXPECT_TRUE(test::near(got, probes[i].colour, 8))
          << probes[i].name << ": got " << std::hex << got << ", want " << probes[i].colour;
    }

    // Nothing has changed since the last paint, so this call must not paint.
    host.doEvents();
    EXPECT_EQ(paints.size(), before + 1) << "no new picture, no exposure: no paint";
    // An exposure of this window's id must bring exactly one new paint.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = host.windowId();
    push(exposed);
    host.doEvents();
    EXPECT_EQ(paints.size(), before + 2) << "exposed";
    // Giving the same picture again still paints once more.
    ASSERT_TRUE(host.showPicture(host.imagePicture(1)));
    host.doEvents();
    EXPECT_EQ(paints.size(), before + 3) << "the same picture given again";
  };
  EXPECT_EQ(host.run(form), 0);
}

// ---- The program ------------------------------------------------------------------------------------

TEST(ZolvekExecutable, RunsHeadlessAndEndsCleanlyOnSigterm) {
  harness::SpawnOptions options;
  options.setEnv["SDL_VIDEODRIVER"] = "dummy";
  // This starts the built program as a child under the dummy driver.
  harness::ChildProcess zolvek({ZOLVEK_EXECUTABLE}, options);

  // The program must still be running after 1.5 s. An early end fails with its exit status
  // described.
  if (const auto early = zolvek.waitFor(1500ms)) FAIL() << "zolvek ended within 1.5 s: " << early->describe();

  // SIGKILL follows when it has not ended within a second of SIGTERM.
  const harness::ExitStatus status = zolvek.stop(SIGTERM, 1s);
  // SIGTERM must end the program with a successful status within a second. SDL turns the signal
  // into a quit request, as the end test shows.
  EXPECT_TRUE(status.success()) << status.describe();
}

}  // namespace
}  // namespace zolvek::sdl
