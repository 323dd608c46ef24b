// The window Momentum, in one place: its title and client area, Picture1 with its border and user
// scale, and the image controls Image1 ... Image24 holding the 24 frames. The frame renderer
// (tools/frames: the frames' count and size), the description builder (tools/describe, through
// momentumForm), the program (assets/, through momentumWindow) and the tests take the window from
// here. It knows the description format and the layout the host builds, not the host itself.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/description/FormDescription.h"
#include "runtime/WindowLayout.h"

namespace zolvek::form {

// The controls and their names.
inline constexpr std::string_view kWindowName = "Momentum";
inline constexpr std::string_view kPictureBoxName = "Picture1";
inline constexpr std::size_t kImageCount = 24;  // Image1 ... Image24; Image<K> holds frame K - 1
std::string imageName(std::size_t k);            // "Image<K>", 1 <= k <= kImageCount

// The properties this system gives a meaning to. The others are stored with fixed values that nothing
// reads (MomentumForm.cpp).
namespace window {
inline constexpr description::PropertyCode<description::ControlKind::Window, description::Encoding::Text> kTitle{0x01};
inline constexpr description::PropertyCode<description::ControlKind::Window, description::Encoding::Rect32> kClientArea{0x35};
}  // namespace window
namespace pictureBox {
inline constexpr description::PropertyCode<description::ControlKind::PictureBox, description::Encoding::Rect16> kRect{0x05};
inline constexpr description::PropertyCode<description::ControlKind::PictureBox, description::Encoding::Scale> kUserScale{0x1A};
}  // namespace pictureBox
namespace image {
inline constexpr description::PropertyCode<description::ControlKind::Image, description::Encoding::Picture> kPicture{0x02};
inline constexpr description::PropertyCode<description::ControlKind::Image, description::Encoding::Rect16> kRect{0x03};
}  // namespace image

// How the host lays the window out: rectangles are stored in twips, at 15 to a pixel; Picture1 has a
// 2-pixel border around its inner area.
inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kPicture1Border = 2;

// Twips to whole pixels, rounded to the nearest (a twip count is never half a pixel from two).
constexpr int pixels(std::int32_t twips) {
  const std::int64_t t = twips;
  return static_cast<int>(t >= 0 ? (t + kTwipsPerPixel / 2) / kTwipsPerPixel
                                 : -((-t + kTwipsPerPixel / 2) / kTwipsPerPixel));
}

// The window's geometry, in twips as stored.
inline constexpr description::Rect kClientArea{45, 435, 15270, 11145};  // 1018 x 743 pixels, at 3, 29
inline constexpr description::Rect kPicture1Rect{0, 0, 15270, 11520};   // 1018 x 768 pixels, 25 rows below the client area
inline constexpr description::Rect kImageRect{0, 0, 15360, 11520};      // 1024 x 768 pixels, a frame's size

// A frame's size in pixels: each image control's picture, as the renderer makes it.
inline constexpr int kFrameWidth = pixels(kImageRect.width);
inline constexpr int kFrameHeight = pixels(kImageRect.height);

// The window's description model, ready for writeDescription: 26 records (the window, Picture1, the
// image controls in their stored order), record ids 0 to 25, the 28 structure bytes. Image<K> holds
// jpegByFrame[K - 1]; the model's pictures view those bytes, which must outlive it.
description::FormDescription momentumForm(const std::array<description::Bytes, kImageCount>& jpegByFrame);
description::FormDescription momentumForm(const std::array<std::vector<std::uint8_t>, kImageCount>& jpegByFrame);

// What the host builds from a read description of this window: its title and client area, Picture1
// with its border and user scale, and the pictures of Image1 ... Image24 (viewing the description's
// bytes). Throws description::DescriptionError (offset of the record at fault) when a control or property
// the window needs is missing or of the wrong encoding.
platform::WindowLayout momentumWindow(const description::FormDescription& form);

}  // namespace zolvek::form
