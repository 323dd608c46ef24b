// runtime/sdl: the platform on SDL2. This host; its picture table (PictureTable); JPEG decoding
// (Jpeg) and the decoding of a picture set on worker threads (FrameDecoder); the start of SDL on a
// real display (SdlVideo).
//
// The host builds the window from its layout (WindowLayout), decodes and uploads the pictures of the
// image controls, delivers the activation and the events of Picture1, paints Picture1, ends the
// program.
//
// Start-up, in titled steps (start()): the 24 pictures are decoded on all cores while SDL starts
// and the window and renderer are made; Image1's picture is uploaded; the pace of the counted loop
// (one iteration: 50 ns) is made pending, so that no loop counts before it is known; the window is
// shown and activated. The other pictures become textures one per event processing call (the
// loading's), or when first shown.
//
// The pace: the first counted loop, which comes after the loading, has it measured (calibratePace, a
// few milliseconds) and put in force before it counts (putPaceInForce): nothing of the measurement
// stands between the launch and the first frame. From then on each event call sets the waits since
// the last one against the processor time they took, and corrects the pace when it drifts
// (PaceKeeper).
//
// Platform rules kept here:
//  - Client area, Picture1 and its inner area come from the window's layout; Picture1's border is
//    drawn sunken, and a picture is drawn unscaled from the inner area's top-left corner, clipped
//    to it.
//  - Keys: every typed character (text input, UTF-16 code units) and, from key presses, Escape 27,
//    Return 13, Backspace 8, Tab 9. SDL never sends control characters as text, so no character
//    arrives twice.
//  - Pointer moves over the inner area, and anywhere while a button pressed there is held (capture),
//    in Picture1's user scale; buttons 1 left, 2 right, 4 middle; shift 1, ctrl 2, alt 4.
//  - Click at the release of a primary press made on Picture1; the second press of a double-click
//    gives DblClick and its release no Click.
//  - The close box ends the program as Escape does: the window is hidden and the program ends with
//    status 0. So does a termination signal once termination::install() has run (else SDL turns
//    SIGTERM and SIGINT into the close box's quit request); during an error's report such a signal
//    ends the program at once with status 1 (see TerminationSignals.h).
//  - A click on Picture1 of an inactive window acts: the click that activates the window counts.
//  - Without a display the start fails with "no display: ..." and status 1 (see SdlVideo.h). Any
//    other failure of the start names its step and, where it can be told, the likely cause.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "runtime/values/PaceCalibration.h"
#include "runtime/WindowLayout.h"
#include "runtime/Platform.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace zolvek::sdl {

class FrameDecoder;

// A window icon: 32-bit ARGB pixels (0xAARRGGBB), rows top to bottom.
struct IconImage {
  int width = 0;
  int height = 0;
  std::span<const std::uint32_t> argb;  // width * height pixels; empty: no icon
};

class SdlHost final : public platform::Platform {
 public:
  SdlHost(platform::WindowLayout window, IconImage icon);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Starts SDL, creates the window, decodes the pictures, shows the window and runs
  // form.Form_Activate(); should that return, goes on delivering events until the program ends.
  // Returns the exit status: 0 when the program was ended (end(), close box), 1 after a run-time
  // error or any other failure, whose message went to standard error and a message box (none
  // without a display).
  // SDL is shut down again before it returns.
  int run(platform::FormEvents& form);

  // Platform
  platform::PictureRef imagePicture(int number) override;
  bool showPicture(platform::PictureRef picture) override;
  void doEvents() override;
  bool hideWindow() override;
  [[noreturn]] void end() override;

  // For tests and benchmarks. The observer runs after each present, inside doEvents(); it may
  // throw ProgramEnd to stop the run.
  void setPaintObserver(std::function<void()> observer) { paintObserver_ = std::move(observer); }
  // Whether run() measures the pace of the counted loop (the default); without it, waits count at
  // the loop's bare speed. Lets a benchmark show what the measurement costs the start.
  void setPaceMeasured(bool measured) { paceMeasured_ = measured; }
  // While run() runs (else null / 0): the window, its SDL id for pushed events, the renderer.
  SDL_Window* window() const;
  std::uint32_t windowId() const;
  SDL_Renderer* renderer() const;
  // The picture Picture1 shows, or null.
  const platform::PictureRef& shownPicture() const { return shown_; }
  // While run() runs: whether Image<number>'s picture is a texture yet (false outside 1 .. 24), and
  // the bytes of decoded pixels still kept beside the textures (those of the pictures not uploaded).
  bool pictureUploaded(int number) const;
  std::size_t decodedBytesKept() const;
  // The pace of the counted loop in force in this run or the last: the measurement, then each
  // correction; none before the first counted loop.
  const std::optional<values::PaceCalibration>& pace() const { return pace_; }

  // Writes "zolvek: <message>" to standard error and shows the message in a message box titled
  // "Zolvek"; no box under a headless video driver (dummy, offscreen), where none could be seen, nor
  // once a termination signal has asked for the end. From its start a termination signal ends the
  // program with status 1.
  static void reportError(const std::string& message);

 private:
  struct Session;  // the SDL objects of one run

  // The start, step by step (start() calls them in this order).
  void start();
  void checkLayout() const;
  FrameDecoder startDecoding() const;
  void openDisplay();
  void createWindow();
  void setIcon();
  void createRenderer();
  void collectPictures(FrameDecoder& decoder);
  void uploadFirstPicture();
  void makePacePending();
  void showWindow();

  // The pace's steps after the start.
  std::uint32_t putPaceInForce();
  void keepPace();
  void idle();
  void handle(const SDL_Event& event);
  void deliverKey(std::int16_t code);
  void pointerMoved(const SDL_Event& event);
  void buttonPressed(const SDL_Event& event);
  void buttonReleased(const SDL_Event& event);
  void setCapture(bool on);
  void paint();

  platform::WindowLayout layout_;
  IconImage icon_;
  int clientWidth_;
  int clientHeight_;
  platform::PixelRect picture1_;  // in the client area
  platform::PixelRect inner_;     // Picture1's inner area, in the client area

  std::function<void()> paintObserver_;
  bool paceMeasured_ = true;

  // State of one run.
  std::unique_ptr<Session> session_;
  platform::FormEvents* form_ = nullptr;
  platform::PictureRef shown_;
  std::optional<values::PaceCalibration> pace_;
  bool repaintDue_ = false;
  bool captured_ = false;       // a button pressed on Picture1 is held
  std::uint32_t heldButtons_ = 0;
  bool clickArmed_ = false;     // a primary press on Picture1 will give a Click at its release
  bool captureWarned_ = false;
  std::string pictureFailure_;  // why the last showPicture() failed; "" after one that succeeded
};

}  // namespace zolvek::sdl
