// Tells which of the built-in frames a picture of the window shows. The frames are decoded from
// the built-in window description; a picture of the client area is compared, over the part of
// Picture1's inner area that the window shows, with the same part of each frame (the frame's
// top-left pixel sits at the inner area's top-left corner), by the mean absolute difference of the
// colour channels.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "form/MomentumForm.h"
#include "runtime/sdl/Jpeg.h"

namespace zolvek::harness {

// Where the frames appear in the client area, from the window's form: inside Picture1's border; the
// client area (1018 x 743) shows 1014 x 741 pixels of each 1024 x 768 frame, what the client area, the
// inner area and the frame have in common.
inline constexpr int kClientWidth = form::pixels(form::kClientArea.width);
inline constexpr int kClientHeight = form::pixels(form::kClientArea.height);
inline constexpr int kInnerLeft = form::pixels(form::kPicture1Rect.left) + form::kPicture1Border;
inline constexpr int kInnerTop = form::pixels(form::kPicture1Rect.top) + form::kPicture1Border;
inline constexpr int kVisibleWidth =
    std::min({kClientWidth, form::pixels(form::kPicture1Rect.left + form::kPicture1Rect.width) - form::kPicture1Border,
              kInnerLeft + form::kFrameWidth}) - kInnerLeft;
inline constexpr int kVisibleHeight =
    std::min({kClientHeight, form::pixels(form::kPicture1Rect.top + form::kPicture1Rect.height) - form::kPicture1Border,
              kInnerTop + form::kFrameHeight}) - kInnerTop;
inline constexpr int kFrameCount = static_cast<int>(form::kImageCount);

struct FrameMatch {
  int frame = -1;          // nearest frame
  double distance = 0;     // its mean absolute difference, 0 to 255
  int second = -1;         // the next nearest
  double secondDistance = 0;
  bool identified = false;  // distance within the bound: no other frame can be that near
  std::string describe() const;
};

class FrameMatcher {
 public:
  // Decodes the frames of the built-in description (once per process).
  static const FrameMatcher& builtin();

  // The nearest frame to the visible inner area of `client` (a picture of the whole client area).
  // Precondition: client is at least kInnerLeft + kVisibleWidth by kInnerTop + kVisibleHeight.
  FrameMatch match(const sdl::PixelImage& client) const;

  // Mean absolute difference between two frames over the visible area.
  double distanceBetween(int a, int b) const;
  // The smallest distance between two different frames, and the bound a match must keep: half of
  // that smallest distance would already make the nearest frame unique (the difference is a metric),
  // the bound takes a quarter to leave room.
  double closestPair() const { return closestPair_; }
  double bound() const { return closestPair_ / 4; }

  const sdl::PixelImage& frame(int i) const { return frames_[static_cast<std::size_t>(i)]; }

 private:
  FrameMatcher();

  std::array<sdl::PixelImage, form::kImageCount> frames_;
  double closestPair_ = 0;
};

}  // namespace zolvek::harness
