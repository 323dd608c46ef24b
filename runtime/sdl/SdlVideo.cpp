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

// An environment variable, or null when it is unset or empty: an empty one names nothing.
const char* variable(const char* name) {
  const char* value = SDL_getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

const char* namedDriver() { return variable("SDL_VIDEODRIVER"); }

// The variable that names the display of one of SDL's video drivers; null for the drivers that need
// no name (consoles, headless ones).
const char* displayVariable(const char* driver) {
  if (SDL_strcasecmp(driver, "x11") == 0) return "DISPLAY";
  if (SDL_strcasecmp(driver, "wayland") == 0) return "WAYLAND_DISPLAY";
  return nullptr;
}

// SDL's video drivers whose display the environment names, in SDL's own order: "x11,wayland". The
// others are not tried: a driver probed without its display may print a line of its own before the
// program's (libwayland's "XDG_RUNTIME_DIR is invalid ..." where that is unset).
std::string namedDisplayDrivers() {
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const char* name = SDL_GetVideoDriver(i);
    const char* display = name != nullptr ? displayVariable(name) : nullptr;
    if (display == nullptr || variable(display) == nullptr) continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  return list;
}

// The displays that the environment names, as "DISPLAY=:1 or WAYLAND_DISPLAY=wayland-0"; "" for none.
std::string namedDisplays() {
  std::string named;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* value = variable(name)) named += (named.empty() ? "" : " or ") + std::string(name) + "=" + value;
  }
  return named;
}

}  // namespace

SdlVideo::SdlVideo() {
  const char* named = namedDriver();
  if (named == nullptr) {
    const std::string displays = namedDisplays();
    if (displays.empty()) throw NoDisplayError("set DISPLAY to an X server");
    const std::string drivers = namedDisplayDrivers();
    if (drivers.empty()) throw NoDisplayError("this SDL has no video driver for " + displays);
    // The list of drivers to try, in order. An empty SDL_VIDEODRIVER would override a hint of normal
    // priority and let SDL fall back to its offscreen driver, which shows nothing.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
  }
  if (SDL_Init(SDL_INIT_VIDEO) == 0) return;
  const std::string error = SDL_GetError();
  SDL_Quit();
  if (named != nullptr) {
    throw NoDisplayError(std::string("the video driver \"") + named + "\" that SDL_VIDEODRIVER names cannot start (" +
                         error + ")");
  }
  throw NoDisplayError("cannot open " + namedDisplays() + " (" + error + ")");
}

SdlVideo::~SdlVideo() { SDL_Quit(); }

bool headlessVideo() {
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetCurrentVideoDriver() : namedDriver();
  return driver != nullptr && isHeadlessDriver(driver);
}

std::string currentDisplay() {
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) != 0 ? SDL_GetCurrentVideoDriver() : nullptr;
  if (driver == nullptr) return "";
  const char* name = displayVariable(driver);
  const char* value = name != nullptr ? variable(name) : nullptr;
  return value != nullptr ? value : driver;
}

}  // namespace zolvek::sdl
