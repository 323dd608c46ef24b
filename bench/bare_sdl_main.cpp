// The floor of Zolvek's stack, for the X-screen benchmark: a bare SDL2 program that makes the same
// window (title and 1018 x 743 client area, from the built-in description) and the same renderer
// (accelerated with vsync, falling back as Zolvek does), decodes frame 0 (Image1's JPEG) with
// libturbojpeg, uploads it as one texture, and presents it unscaled at (2, 2) again and again, so
// that the screen shows the stack's own frame rate. Each present clears the window to the other of two
// greys first, which shows in the 2-pixel strips left and above the frame: so one present can be told
// from the next on the screen. Ends on the close box, SIGTERM or Escape.
#include <SDL.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <span>
#include <vector>

#include "assets/BuiltinDescription.h"

namespace {

int fail(const char* what, const char* why) {
  std::fprintf(stderr, "zolvek_bare_sdl: %s: %s\n", what, why);
  return 1;
}

}  // namespace

int main() {
  using namespace zolvek;

  platform::WindowLayout layout;
  try {
    layout = assets::builtinWindow();
  } catch (const std::exception& e) {
    return fail("the built-in description", e.what());
  }
  const std::span<const std::uint8_t> jpeg = layout.pictures.at(0);

  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail("SDL_Init", SDL_GetError());
  SDL_Window* window = SDL_CreateWindow(layout.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        layout.clientWidth, layout.clientHeight, SDL_WINDOW_HIDDEN);
  if (window == nullptr) return fail("SDL_CreateWindow", SDL_GetError());
  SDL_Renderer* renderer = nullptr;
  constexpr Uint32 kAccelerated = SDL_RENDERER_ACCELERATED, kSoftware = SDL_RENDERER_SOFTWARE,
                   kVsync = SDL_RENDERER_PRESENTVSYNC;
  for (const Uint32 flags : {kAccelerated | kVsync, kAccelerated, kSoftware | kVsync, kSoftware}) {
    renderer = SDL_CreateRenderer(window, -1, flags);
    if (renderer != nullptr) break;
  }
  if (renderer == nullptr) return fail("SDL_CreateRenderer", SDL_GetError());

  // Frame 0: decoded into 32-bit pixels in the layout of SDL_PIXELFORMAT_XRGB8888, uploaded, let go.
  tjhandle decoder = tjInitDecompress();
  int frameWidth = 0, frameHeight = 0, subsampling = 0, colourspace = 0;
  if (decoder == nullptr ||
      tjDecompressHeader3(decoder, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &frameWidth, &frameHeight,
                          &subsampling, &colourspace) != 0) {
    return fail("frame 0", tjGetErrorStr2(decoder));
  }
  SDL_Texture* texture = nullptr;
  {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(frameWidth) * static_cast<std::size_t>(frameHeight) * 4);
    if (tjDecompress2(decoder, jpeg.data(), static_cast<unsigned long>(jpeg.size()), pixels.data(), frameWidth,
                      frameWidth * 4, frameHeight, TJPF_BGRX, 0) != 0) {
      return fail("frame 0", tjGetErrorStr2(decoder));
    }
    tjDestroy(decoder);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STATIC, frameWidth, frameHeight);
    if (texture == nullptr || SDL_UpdateTexture(texture, nullptr, pixels.data(), frameWidth * 4) != 0) {
      return fail("the texture of frame 0", SDL_GetError());
    }
  }
  SDL_ShowWindow(window);
  SDL_RaiseWindow(window);

  const SDL_Rect at{layout.inner().x, layout.inner().y, frameWidth, frameHeight};  // (2, 2)
  for (bool light = false;; light = !light) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 0;
      }
    }
    const Uint8 grey = light ? 224 : 32;
    SDL_SetRenderDrawColor(renderer, grey, grey, grey, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &at);
    SDL_RenderPresent(renderer);
  }
}
