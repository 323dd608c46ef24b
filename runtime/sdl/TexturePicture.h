// A picture of the SDL host: decoded pixels until it is uploaded, then a static texture of the
// host's renderer, drawn by the renderer and never copied on the CPU again.
#pragma once

#include <SDL.h>

#include "runtime/sdl/Jpeg.h"
#include "runtime/Platform.h"
#include "runtime/sdl/SdlPtr.h"

namespace zolvek::runtime {

class TexturePicture final : public Picture {
 public:
  // `owner` names the renderer session the picture belongs to.
  TexturePicture(PixelImage decoded, const void* owner)
      : pixels_(std::move(decoded)), width_(pixels_.width), height_(pixels_.height), owner_(owner) {}

  int width() const override { return width_; }
  int height() const override { return height_; }

  const void* owner() const { return owner_; }
  bool uploaded() const { return texture_ != nullptr; }
  SDL_Texture* texture() const { return texture_.get(); }  // null until uploaded, and once released

  // Makes the static texture from the decoded pixels and frees them; once. Throws SdlError.
  void upload(SDL_Renderer* renderer);

  // Destroys the texture before its renderer goes; references held elsewhere stay valid and keep
  // the size, but nothing can show the picture any more.
  void release();

 private:
  PixelImage pixels_;  // until uploaded
  SdlPtr<SDL_Texture> texture_;
  int width_;
  int height_;
  const void* owner_;
};

}  // namespace zolvek::runtime
