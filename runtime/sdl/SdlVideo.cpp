#include "runtime/sdl/SdlVideo.h"

#include <SDL.h>

#include <string_view>

namespace zolvek::sdl {
namespace {

bool isHeadlessDriver(const char* name) {
  for (const char* headless : {"dummy", "evdev", "offscreen"}) {
    if (SDL_strcasecmp(name, headless) == 0) return true;
  }
  return false;
}

const char* namedDriver() {
  const char* name = SDL_getenv("SDL_VIDEODRIVER");
  return name != nullptr && *name != '\0' ? name : nullptr;
}

// SDL's video drivers that open a real display, in SDL's own order of preference: "x11,wayland,KMSDRM".
std::string displayDrivers() {
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    if (name == nullptr || isHeadlessDriver(name)) continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  return list;
}

// What is missing, when SDL found no display on its own.
std::string missingDisplay(std::string_view sdlError) {
  const char* x = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  const bool xNamed = x != nullptr && *x != '\0', waylandNamed = wayland != nullptr && *wayland != '\0';
  if (!xNamed && !waylandNamed) return "set DISPLAY to an X server";
  std::string named;
  if (xNamed) named = std::string("DISPLAY=") + x;
  if (waylandNamed) named += (xNamed ? " or WAYLAND_DISPLAY=" : "WAYLAND_DISPLAY=") + std::string(wayland);
  return "cannot open " + named + " (" + std::string(sdlError) + ")";
}

}  // namespace

SdlVideo::SdlVideo() {
  const char* named = namedDriver();
  // Without a named driver SDL would fall back to the offscreen one, which shows nothing; the hint
  // is the list of drivers to try, in order.
  if (named == nullptr) {
    const std::string drivers = displayDrivers();
    if (drivers.empty()) throw NoDisplayError("this SDL has no video driver for a display");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_Init(SDL_INIT_VIDEO) == 0) return;
  const std::string error = SDL_GetError();
  SDL_Quit();
  if (named != nullptr) {
    throw NoDisplayError(std::string("the video driver \"") + named + "\" that SDL_VIDEODRIVER names cannot start (" +
                         error + ")");
  }
  throw NoDisplayError(missingDisplay(error));
}

SdlVideo::~SdlVideo() { SDL_Quit(); }

bool headlessVideo() {
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetCurrentVideoDriver() : namedDriver();
  return driver != nullptr && isHeadlessDriver(driver);
}

}  // namespace zolvek::sdl
