// JPEG decoding into packed 32-bit pixels that a display texture takes without conversion: the pixel
// buffer (PixelImage), a decompressor that keeps its state across pictures, and a one-off decode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/sdl/PageAllocator.h"

namespace zolvek::sdl {

inline constexpr int kBytesPerPixel = 4;
inline constexpr int kJpegMaxSide = 16384;  // pixels; larger pictures are refused before any allocation

// Pixels in the 32-bit XRGB layout (a 32-bit word 0x00RRGGBB per pixel, in the machine's byte
// order), rows top to bottom, no padding between rows. Resizing leaves new bytes unspecified.
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t, PageAllocator<std::uint8_t>> pixels;  // pitch() * height bytes

  int pitch() const { return width * kBytesPerPixel; }
  std::uint32_t rgb(int x, int y) const;  // 0x00RRGGBB; 0 <= x < width, 0 <= y < height
};

// A picture that cannot be decoded; what() names the reason.
class JpegError : public std::runtime_error {
 public:
  explicit JpegError(const std::string& reason) : std::runtime_error("JPEG: " + reason) {}
};

struct JpegSize {
  int width = 0;
  int height = 0;
};

// One TurboJPEG decompressor. Not thread-safe: one per thread.
class JpegDecoder {
 public:
  JpegDecoder();  // throws JpegError
  ~JpegDecoder();
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  // Reads the header only. Throws JpegError.
  JpegSize size(std::span<const std::uint8_t> jpeg);

  // Decodes a whole JPEG file into `out`, reusing the capacity of out.pixels. Throws JpegError on
  // anything short of a clean decode (corrupt data is not patched over); `out` is then unspecified.
  void decode(std::span<const std::uint8_t> jpeg, PixelImage& out);

 private:
  void* handle_;
};

// Decodes with a decompressor of its own. Throws JpegError.
PixelImage decodeJpeg(std::span<const std::uint8_t> jpeg);

}  // namespace zolvek::sdl
