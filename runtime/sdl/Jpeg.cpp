/*
 * Wraps a TurboJPEG decompressor. The input is checked for a start-of-image marker and a length
 * the library can take. The header is then read to validate the size and size the buffer, and the
 * pixels are decompressed straight into it. The pixel format is chosen per byte order, so each
 * pixel reads as a native 0x00RRGGBB word. decodeJpeg makes a decoder for a single picture, while
 * FrameDecoder keeps one per worker thread.
 */
#include "runtime/sdl/Jpeg.h"

#include <turbojpeg.h>

#include <bit>
#include <cstring>

namespace zolvek::sdl {
namespace {

// The XRGB word's bytes in memory: B, G, R, X on little-endian machines.
constexpr int kPixelFormat = std::endian::native == std::endian::little ? TJPF_BGRX : TJPF_XRGB;

// Stop at the first warning: a picture built into the program is either clean or broken.
constexpr int kDecodeFlags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;

// The library takes lengths as unsigned long. Where that is narrower than std::size_t, a longer
// input would be cut short, so it is refused. The if constexpr removes the check where both types
// are the same width.
void checkInput(std::span<const std::uint8_t> jpeg) {
  if (jpeg.empty()) throw JpegError("no data");
  if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) {
    throw JpegError("not a JPEG file: no start-of-image marker FF D8");
  }
  if constexpr (sizeof(unsigned long) < sizeof(std::size_t)) {
    if (jpeg.size() > static_cast<std::size_t>(static_cast<unsigned long>(-1))) throw JpegError("file too large");
  }
}

// The handle's own error text describes the last failed call on it.
std::string reason(void* handle, const char* what) {
  return std::string(what) + ": " + tjGetErrorStr2(static_cast<tjhandle>(handle));
}

}  // namespace

std::uint32_t PixelImage::rgb(int x, int y) const {
  std::uint32_t word = 0;
  // Bytes are copied rather than read through a cast, because the buffer is a byte vector with no
  // alignment for 32-bit words. Example: width 10, x 2, y 1 gives offset 40 + 8 = 48.
  std::memcpy(&word, pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch()) +
                          static_cast<std::size_t>(x) * kBytesPerPixel,
              sizeof word);
  // Drops the unused top byte.
  return word & 0x00FFFFFFu;
}

JpegDecoder::JpegDecoder() : handle_(tjInitDecompress()) {
  if (handle_ == nullptr) throw JpegError(std::string("cannot start a decompressor: ") + tjGetErrorStr2(nullptr));
}

JpegDecoder::~JpegDecoder() { tjDestroy(static_cast<tjhandle>(handle_)); }

JpegSize JpegDecoder::size(std::span<const std::uint8_t> jpeg) {
  checkInput(jpeg);
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (tjDecompressHeader3(static_cast<tjhandle>(handle_), jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                          &width, &height, &subsampling, &colourspace) != 0) {
    throw JpegError(reason(handle_, "bad header"));
  }
  // Checked before resize, so the buffer never exceeds 16384 × 16384 × 4 bytes, 1 GiB, and pitch()
  // stays well within int.
  if (width <= 0 || height <= 0 || width > kJpegMaxSide || height > kJpegMaxSide) {
    throw JpegError("picture of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels: expected 1 to " + std::to_string(kJpegMaxSide) + " a side");
  }
  return {width, height};
}

void JpegDecoder::decode(std::span<const std::uint8_t> jpeg, PixelImage& out) {
  const JpegSize s = size(jpeg);
  out.width = s.width;
  out.height = s.height;
  // Reuses the vector's capacity when it is large enough. A larger picture takes new pages.
  out.pixels.resize(static_cast<std::size_t>(out.pitch()) * static_cast<std::size_t>(out.height));
  if (tjDecompress2(static_cast<tjhandle>(handle_), jpeg.data(), static_cast<unsigned long>(jpeg.size()),
                    out.pixels.data(), out.width, out.pitch(), out.height, kPixelFormat, kDecodeFlags) != 0) {
    throw JpegError(reason(handle_, "corrupt data"));
  }
}

PixelImage decodeJpeg(std::span<const std::uint8_t> jpeg) {
  JpegDecoder decoder;
  PixelImage image;
  decoder.decode(jpeg, image);
  return image;
}

}  // namespace zolvek::sdl
