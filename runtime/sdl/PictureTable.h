// The SDL host's pictures, one slot per image control (Image<K>'s is slot K - 1): the handle that
// the window's code is given, and the pixels, decoded in memory until the picture's upload and from
// then on only a static texture of the renderer, drawn by it and never copied on the CPU again.
//
// The upload policy lives here alone. Uploading a picture costs about as much as decoding it and
// must happen on the renderer's thread, so the uploads are spread out: one per uploadNext(), in
// slot order (the host calls it once before the activation, which makes Image1's ready for the
// first frame, and once per event processing call), and a picture wanted for the screen before its
// turn at once (texture()). Either way a picture is uploaded once.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "runtime/Platform.h"
#include "runtime/sdl/Jpeg.h"
#include "runtime/sdl/SdlPtr.h"

namespace zolvek::sdl {

class PictureTable {
 public:
  PictureTable() = default;  // no slots
  // `slots` empty slots whose textures `renderer` will make; the table must go before the renderer.
  PictureTable(SDL_Renderer* renderer, std::size_t slots) : renderer_(renderer), slots_(slots) {}

  std::size_t size() const { return slots_.size(); }

  // Keeps a decoded picture in an empty slot (< size()) and makes its handle.
  void add(std::size_t slot, PixelImage decoded);

  // The handle in a slot (< size()); null while the slot is empty.
  const platform::PictureRef& handle(std::size_t slot) const { return slots_[slot].handle; }

  // The slot of a handle that this table made, in one step: the handle names its slot, and the
  // handle kept there must be this very one. nullopt for null and for every other handle (another
  // host's, an earlier run's, one made by hand).
  std::optional<std::size_t> find(const platform::Picture* picture) const;

  // The texture of a slot that holds a picture; uploads it now when its turn has not come yet.
  // Throws SdlError.
  SDL_Texture* texture(std::size_t slot);

  // Uploads the first picture in slot order that has no texture yet. True once every picture has
  // one (then it does nothing). Throws SdlError.
  bool uploadNext();

  bool uploaded(std::size_t slot) const { return slots_[slot].texture != nullptr; }  // slot < size()
  // Bytes of decoded pixels kept: those of the pictures not uploaded yet.
  std::size_t decodedBytes() const;

 private:
  struct Slot {
    platform::PictureRef handle;
    PixelImage pixels;  // until the upload
    SdlPtr<SDL_Texture> texture;
  };

  void upload(Slot& slot);

  SDL_Renderer* renderer_ = nullptr;
  std::vector<Slot> slots_;
  std::size_t nextUpload_ = 0;  // the slots before it have their textures
};

}  // namespace zolvek::sdl
