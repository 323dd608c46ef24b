// What a host builds, in pixels: one window with one picture box, and the pictures of its image
// controls. It stands beside Platform.h, apart from any host: a host knows no particular window, and
// the window's own form (form/) fills this in from its description without knowing the host.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zolvek::platform {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A point in a picture box's user scale.
struct UserPoint {
  float x = 0, y = 0;
};

// The user scale of a picture box's inner area: X runs from `left` at its left edge to left + width
// at its right edge, Y from `top` to top + height downwards, both linear in the pointer's position.
struct UserScale {
  float left = 0, top = 0, width = 0, height = 0;

  // The point x, y pixels from the inner area's left and top edges, the area being areaWidth x
  // areaHeight pixels (both > 0): computed in double, each coordinate rounded once to single
  // precision. Points outside the area map linearly too.
  UserPoint at(double x, double y, double areaWidth, double areaHeight) const {
    return {static_cast<float>(static_cast<double>(left) + static_cast<double>(width) * x / areaWidth),
            static_cast<float>(static_cast<double>(top) + static_cast<double>(height) * y / areaHeight)};
  }
  friend bool operator==(const UserScale&, const UserScale&) = default;
};

struct WindowLayout {
  std::string title;
  int clientWidth = 0, clientHeight = 0;  // the client area
  PixelRect pictureBox;                    // in the client area
  int border = 0;                          // pixels on each side of the picture box's inner area
  UserScale scale;                         // of the picture box's inner area
  // The image controls' JPEG files: pictures[K - 1] is image control K's. They view bytes that must
  // outlive the host.
  std::vector<std::span<const std::uint8_t>> pictures;

  // The picture box without its border.
  PixelRect inner() const { return {pictureBox.x + border, pictureBox.y + border, pictureBox.w - 2 * border,
                                    pictureBox.h - 2 * border}; }
};

}  // namespace zolvek::platform
