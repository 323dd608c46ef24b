// The description of this system's window, Momentum: its title and layout, Picture1 with its user
// scale, and the 24 image controls Image1 ... Image24 with their pictures.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "runtime/description/FormDescription.h"
#include "runtime/sdl/WindowSpec.h"

namespace zolvek::assets {

inline constexpr std::size_t kFrameCount = 24;

// How the host lays the window out: rectangles are stored in twips, at 15 to a pixel; Picture1 has a
// 2-pixel border around its inner area.
inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kPicture1Border = 2;

// The window's description model, ready for writeDescription: 26 records (the window, Picture1, the
// image controls in their stored order), record ids 0 to 25, the 28 structure bytes. Image<K> holds
// jpegByFrame[K - 1]; the model's pictures view those bytes, which must outlive it.
runtime::FormDescription momentumForm(const std::array<runtime::Bytes, kFrameCount>& jpegByFrame);
runtime::FormDescription momentumForm(const std::array<std::vector<std::uint8_t>, kFrameCount>& jpegByFrame);

// What the host builds from a read description of this window: its title and client area, Picture1
// with its border and user scale, and the pictures of Image1 ... Image24 (viewing the description's
// bytes). Throws runtime::DescriptionError (offset of the record at fault) when a control or property
// the window needs is missing or of the wrong layout.
runtime::WindowSpec momentumWindow(const runtime::FormDescription& form);

// Image numbers K of the image records, in stored order (record ids 2 to 25).
inline constexpr std::array<int, kFrameCount> kImageStoredOrder{18, 17, 16, 15, 14, 12, 11, 13, 10, 9, 8, 7,
                                                                 6,  5,  4,  3,  2,  1,  24, 23, 22, 21, 20, 19};

}  // namespace zolvek::assets
