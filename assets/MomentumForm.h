// assets/: what is linked into the program beside its code.
//   MomentumForm.h        the window's own layout, in one place (this file)
//   BuiltinDescription.h  the window description, built from the 24 frames and taken in whole
//   Icon.h, Version.h     the program's icon and its version record
//
// The window Momentum: its title and client area, Picture1 with its border and user scale, and the
// image controls Image1 ... Image24 holding the 24 frames. Both the description builder (tools/describe,
// through momentumForm) and the program (through momentumWindow) take the window from here.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/description/FormDescription.h"
#include "runtime/sdl/WindowLayout.h"

namespace zolvek::assets {

// The controls and their names.
inline constexpr std::string_view kWindowName = "Momentum";
inline constexpr std::string_view kPictureBoxName = "Picture1";
inline constexpr std::size_t kImageCount = 24;  // Image1 ... Image24; Image<K> holds frame K - 1
std::string imageName(std::size_t k);            // "Image<K>", 1 <= k <= kImageCount

// The properties this system gives a meaning to. The others are stored with fixed values that nothing
// reads (MomentumForm.cpp).
namespace window {
inline constexpr runtime::PropertyCode<runtime::ControlKind::Window, runtime::Layout::Text> kTitle{0x01};
inline constexpr runtime::PropertyCode<runtime::ControlKind::Window, runtime::Layout::Rect32> kClientArea{0x35};
}  // namespace window
namespace pictureBox {
inline constexpr runtime::PropertyCode<runtime::ControlKind::PictureBox, runtime::Layout::Rect16> kRect{0x05};
inline constexpr runtime::PropertyCode<runtime::ControlKind::PictureBox, runtime::Layout::Scale> kUserScale{0x1A};
}  // namespace pictureBox
namespace image {
inline constexpr runtime::PropertyCode<runtime::ControlKind::Image, runtime::Layout::Picture> kPicture{0x02};
inline constexpr runtime::PropertyCode<runtime::ControlKind::Image, runtime::Layout::Rect16> kRect{0x03};
}  // namespace image

// How the host lays the window out: rectangles are stored in twips, at 15 to a pixel; Picture1 has a
// 2-pixel border around its inner area.
inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kPicture1Border = 2;

// The window's description model, ready for writeDescription: 26 records (the window, Picture1, the
// image controls in their stored order), record ids 0 to 25, the 28 structure bytes. Image<K> holds
// jpegByFrame[K - 1]; the model's pictures view those bytes, which must outlive it.
runtime::FormDescription momentumForm(const std::array<runtime::Bytes, kImageCount>& jpegByFrame);
runtime::FormDescription momentumForm(const std::array<std::vector<std::uint8_t>, kImageCount>& jpegByFrame);

// What the host builds from a read description of this window: its title and client area, Picture1
// with its border and user scale, and the pictures of Image1 ... Image24 (viewing the description's
// bytes). Throws runtime::DescriptionError (offset of the record at fault) when a control or property
// the window needs is missing or of the wrong layout.
runtime::WindowLayout momentumWindow(const runtime::FormDescription& form);

}  // namespace zolvek::assets
