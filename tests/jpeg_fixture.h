// Building JPEG files in tests: pictures from literal colours, encoded with TurboJPEG.
#pragma once

#include <turbojpeg.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "runtime/sdl/Jpeg.h"

namespace zolvek::test {

// A width x height picture whose pixel (x, y) is colour(x, y) (0x00RRGGBB).
inline sdl::PixelImage makeImage(int width, int height, const std::function<std::uint32_t(int, int)>& colour) {
  sdl::PixelImage image{width, height, {}};
  image.pixels.resize(static_cast<std::size_t>(image.pitch()) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = colour(x, y);
      const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
      image.pixels[at + 0] = static_cast<std::uint8_t>(c);        // B
      image.pixels[at + 1] = static_cast<std::uint8_t>(c >> 8);   // G
      image.pixels[at + 2] = static_cast<std::uint8_t>(c >> 16);  // R
      image.pixels[at + 3] = 0;
    }
  }
  return image;
}

// Baseline JPEG, no chroma subsampling, so that colours at block-aligned edges stay put.
inline std::vector<std::uint8_t> encodeJpeg(const sdl::PixelImage& image, int quality = 95) {
  tjhandle handle = tjInitCompress();
  if (handle == nullptr) throw std::runtime_error("tjInitCompress failed");
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const int status = tjCompress2(handle, image.pixels.data(), image.width, image.pitch(), image.height, TJPF_BGRX,
                                 &out, &size, TJSAMP_444, quality, 0);
  std::vector<std::uint8_t> jpeg;
  if (status == 0) jpeg.assign(out, out + size);
  tjFree(out);
  tjDestroy(handle);
  if (status != 0) throw std::runtime_error("tjCompress2 failed");
  return jpeg;
}

// Channels within `tolerance` of each other (JPEG is lossy).
inline bool near(std::uint32_t a, std::uint32_t b, int tolerance = 6) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

}  // namespace zolvek::test
