/*
 * Tells which of the built-in frames a capture of the client area shows. Construction decodes each
 * frame of the built-in window once, checks that each one covers the visible area, and records the
 * smallest distance between any two frames. match compares the client's inner area with every
 * frame by mean per-channel difference on a 2-pixel grid, and keeps the nearest two.
 */
#include "harness/FrameMatcher.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "assets/BuiltinDescription.h"

namespace zolvek::harness {

namespace {

// Every second pixel of every second row: 187,000 pixels, plenty to tell frames apart, at a quarter
// of the cost (the tests compare while the frames run).
constexpr int kStride = 2;

// Sum of absolute channel differences between a's area at (ax, ay) and b's at (bx, by).
std::uint64_t absoluteDifference(const sdl::PixelImage& a, int ax, int ay, const sdl::PixelImage& b, int bx,
                                 int by) {
  // Row starts come from each image's pitch in bytes and are then indexed as 32-bit pixels. Only
  // the low 24 bits are compared, so one pixel adds at most 3 x 255 = 765.
  std::uint64_t sum = 0;
  for (int y = 0; y < kVisibleHeight; y += kStride) {
    const auto* rowA = reinterpret_cast<const std::uint32_t*>(a.pixels.data() +
                                                              static_cast<std::size_t>((ay + y) * a.pitch())) + ax;
    const auto* rowB = reinterpret_cast<const std::uint32_t*>(b.pixels.data() +
                                                              static_cast<std::size_t>((by + y) * b.pitch())) + bx;
    for (int x = 0; x < kVisibleWidth; x += kStride) {
      const std::uint32_t pa = rowA[x], pb = rowB[x];
      for (int shift = 0; shift < 24; shift += 8) {
        const int ca = static_cast<int>((pa >> shift) & 0xFF), cb = static_cast<int>((pb >> shift) & 0xFF);
        sum += static_cast<std::uint64_t>(std::abs(ca - cb));
      }
    }
  }
  return sum;
}

double mean(std::uint64_t sum) {
  // These equal the loops' sample counts, rounded up: a width of 5 samples columns 0, 2 and 4, and
  // (5 + 1) / 2 = 3. Dividing by 3 channels as well gives a mean from 0 to 255.
  constexpr int kColumns = (kVisibleWidth + kStride - 1) / kStride;
  constexpr int kRows = (kVisibleHeight + kStride - 1) / kStride;
  return static_cast<double>(sum) / (3.0 * kColumns * kRows);
}

}  // namespace

std::string FrameMatch::describe() const {
  std::ostringstream s;
  s << "nearest frame " << frame << " at " << distance << ", next " << second << " at " << secondDistance
    << (identified ? "" : " (not identified)");
  return s.str();
}

const FrameMatcher& FrameMatcher::builtin() {
  // Built on the first call only, which decodes every frame; later calls reuse it.
  static const FrameMatcher matcher;
  return matcher;
}

FrameMatcher::FrameMatcher() {
  const platform::WindowLayout window = assets::builtinWindow();
  sdl::JpegDecoder decoder;
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    decoder.decode(window.pictures[i], frames_[i]);
    if (frames_[i].width < kVisibleWidth || frames_[i].height < kVisibleHeight) {
      throw std::runtime_error("frame " + std::to_string(i) + " is smaller than the visible area");
    }
  }
  // Each unordered pair is compared once, giving the smallest distance between two distinct
  // frames.
  closestPair_ = std::numeric_limits<double>::infinity();
  for (int a = 0; a < kFrameCount; ++a) {
    for (int b = a + 1; b < kFrameCount; ++b) closestPair_ = std::min(closestPair_, distanceBetween(a, b));
  }
}

double FrameMatcher::distanceBetween(int a, int b) const {
  return mean(absoluteDifference(frame(a), 0, 0, frame(b), 0, 0));
}

FrameMatch FrameMatcher::match(const sdl::PixelImage& client) const {
  if (client.width < kInnerLeft + kVisibleWidth || client.height < kInnerTop + kVisibleHeight) {
    throw std::invalid_argument("picture of the client area too small: " + std::to_string(client.width) + " x " +
                                std::to_string(client.height));
  }
  FrameMatch m;
  // Both start at infinity, so frame 0 becomes the nearest at first. A new nearest pushes the old
  // one to second. Ties keep the earlier frame, because only strictly smaller distances replace
  // it.
  m.distance = m.secondDistance = std::numeric_limits<double>::infinity();
  for (int i = 0; i < kFrameCount; ++i) {
    const double d = mean(absoluteDifference(client, kInnerLeft, kInnerTop, frame(i), 0, 0));
    if (d < m.distance) {
      m.second = m.frame;
      m.secondDistance = m.distance;
      m.frame = i;
      m.distance = d;
    } else if (d < m.secondDistance) {
      m.second = i;
      m.secondDistance = d;
    }
  }
  // Only the nearest distance decides identification, compared against bound().
  m.identified = m.distance <= bound();
  return m;
}

}  // namespace zolvek::harness
