// Ownership of SDL objects by std::unique_ptr with SDL's destroy functions, and the error of a
// failed SDL call.
#pragma once

#include <SDL.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace zolvek::sdl {

struct SdlDeleter {
  void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
  void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
  void operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
  void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
};

template <class T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

// "SDL_CreateWindow failed: <SDL_GetError()>"
class SdlError : public std::runtime_error {
 public:
  explicit SdlError(const char* call) : std::runtime_error(std::string(call) + " failed: " + SDL_GetError()) {}
};

// Checks the result of an SDL call that reports failure by a negative status.
inline void sdlCheck(int status, const char* call) {
  if (status < 0) throw SdlError(call);
}

// Checks the result of an SDL call that reports failure by a null pointer, and takes ownership.
template <class T>
SdlPtr<T> sdlOwn(T* object, const char* call) {
  if (object == nullptr) throw SdlError(call);
  return SdlPtr<T>(object);
}

}  // namespace zolvek::sdl
