#include "runtime/sdl/TexturePicture.h"

namespace zolvek::runtime {

void TexturePicture::upload(SDL_Renderer* renderer) {
  if (texture_ || owner_ == nullptr) return;
  // XRGB8888 is the decoder's layout: no conversion, and no blending for a format without alpha.
  auto texture = sdlOwn(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STATIC, width_, height_),
                        "SDL_CreateTexture");
  sdlCheck(SDL_UpdateTexture(texture.get(), nullptr, pixels_.pixels.data(), pixels_.pitch()), "SDL_UpdateTexture");
  texture_ = std::move(texture);
  pixels_ = PixelImage{};  // the texture holds the picture now
}

void TexturePicture::release() {
  texture_.reset();
  pixels_ = PixelImage{};
  owner_ = nullptr;
}

}  // namespace zolvek::runtime
