// SDL with its video subsystem, started on a real display. SDL's offscreen and dummy drivers show
// nothing to anyone, so they are used only when SDL_VIDEODRIVER names them (as tests and benchmarks
// do); without a display the start fails at once with a line that says what is missing.
#pragma once

#include <stdexcept>
#include <string>

namespace zolvek::sdl {

// No display could be opened. what(): "no display: " and what to set, for example "no display: set
// DISPLAY to an X server".
class NoDisplayError : public std::runtime_error {
 public:
  explicit NoDisplayError(const std::string& reason) : std::runtime_error("no display: " + reason) {}
};

// Owns SDL from SDL_Init(SDL_INIT_VIDEO) to SDL_Quit().
class SdlVideo {
 public:
  SdlVideo();  // throws NoDisplayError
  ~SdlVideo();
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;
};

// Whether the video driver in use (before SDL starts: the one SDL_VIDEODRIVER names) is one that
// shows nothing: dummy, evdev (dummy with console input) or offscreen.
bool headlessVideo();

}  // namespace zolvek::sdl
