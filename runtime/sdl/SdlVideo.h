// SDL with its video subsystem, started on a real display. Unless SDL_VIDEODRIVER names a driver (an
// empty one names none), only the drivers whose display the environment names are tried: x11 for
// DISPLAY, wayland for WAYLAND_DISPLAY. SDL's offscreen and dummy drivers show nothing to anyone, so
// they are used only when SDL_VIDEODRIVER names them (as tests and benchmarks do); without a display
// the start fails at once with a line that says what is missing.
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

// While SDL runs: the display in use as its variable names it (":1" for DISPLAY=:1), else the video
// driver's name; "" before SDL starts.
std::string currentDisplay();

}  // namespace zolvek::sdl
