// The program's icon: a small window with its title bar, frame and pane, in two sizes.
#pragma once

#include <cstdint>
#include <span>

namespace zolvek::assets {

inline constexpr int kIconLarge = 32;  // pixels a side
inline constexpr int kIconSmall = 16;

// Pixels as 32-bit ARGB (0xAARRGGBB), rows top to bottom; fully transparent outside the window.
std::span<const std::uint32_t, kIconLarge * kIconLarge> icon32();
std::span<const std::uint32_t, kIconSmall * kIconSmall> icon16();

}  // namespace zolvek::assets
