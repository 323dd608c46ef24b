// The program's icon: a small window with its title bar, frame and pane, 32 pixels a side. (SDL
// takes one picture for a window's icon and scales it as the desktop needs.)
#pragma once

#include <cstdint>
#include <span>

namespace zolvek::assets {

inline constexpr int kIconLarge = 32;  // pixels a side

// Pixels as 32-bit ARGB (0xAARRGGBB), rows top to bottom; fully transparent outside the window.
std::span<const std::uint32_t, kIconLarge * kIconLarge> icon32();

}  // namespace zolvek::assets
