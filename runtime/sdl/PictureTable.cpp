/*
 * Keeps decoded pictures in numbered slots, each with a shared handle that callers hold as its
 * identity. A slot's pixels become an SDL texture on first request, and the pixel pages are then
 * freed. uploadNext spreads the uploads over calls, one picture each. texture() uploads on demand
 * a slot that uploadNext has not reached yet.
 */
#include "runtime/sdl/PictureTable.h"

#include <stdexcept>
#include <string>

namespace zolvek::sdl {

void PictureTable::add(std::size_t slot, PixelImage decoded) {
  // at() throws for a slot number outside the table.
  Slot& s = slots_.at(slot);
  if (s.handle) throw std::logic_error("picture slot " + std::to_string(slot) + " is taken");
  s.handle = std::make_shared<const platform::Picture>(slot, decoded.width, decoded.height);
  s.pixels = std::move(decoded);
}

std::optional<std::size_t> PictureTable::find(const platform::Picture* picture) const {
  if (picture == nullptr || picture->slot() >= slots_.size()) return std::nullopt;
  // A Picture the table did not create yields nullopt even when its slot number is in range.
  if (slots_[picture->slot()].handle.get() != picture) return std::nullopt;
  return picture->slot();
}

SDL_Texture* PictureTable::texture(std::size_t slot) {
  Slot& s = slots_.at(slot);
  if (!s.handle) throw std::logic_error("picture slot " + std::to_string(slot) + " is empty");
  if (!s.texture) upload(s);
  return s.texture.get();
}

bool PictureTable::uploadNext() {
  auto skipUploaded = [this] {
    while (nextUpload_ < slots_.size() && slots_[nextUpload_].texture) ++nextUpload_;
  };
  skipUploaded();
  if (nextUpload_ < slots_.size()) texture(nextUpload_);
  // Skipping again after the upload makes the call that uploads the last picture already return
  // true.
  skipUploaded();
  return nextUpload_ == slots_.size();
}

std::size_t PictureTable::decodedBytes() const {
  std::size_t bytes = 0;
  // Uploaded slots hold empty pixels, so only pictures still waiting for upload are counted.
  for (const Slot& s : slots_) bytes += s.pixels.pixels.size();
  return bytes;
}

void PictureTable::upload(Slot& slot) {
  const PixelImage& pixels = slot.pixels;
  // XRGB8888 is the decoder's layout: no conversion, and no blending for a format without alpha.
  auto texture = sdlOwn(
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STATIC, pixels.width, pixels.height),
      "SDL_CreateTexture");
  sdlCheck(SDL_UpdateTexture(texture.get(), nullptr, pixels.pixels.data(), pixels.pitch()), "SDL_UpdateTexture");
  // The texture is stored only after both calls return, so a slot never holds a texture without
  // having had its pixels copied in.
  slot.texture = std::move(texture);
  slot.pixels = PixelImage{};  // the texture holds the picture now; the pages go back at once
}

}  // namespace zolvek::sdl
