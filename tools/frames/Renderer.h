// Ray tracer of the frames: renders frame i (the mechanism turned by i * 15 degrees about its long axis) as
// 8-bit RGB, each pixel computed on its own from fixed sample positions, so the result does not depend on
// the number of threads. From one build to another it is the same with the same toolchain and C library:
// the shading calls std::pow, sin, cos and atan2, whose last bits may differ elsewhere.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/frames/Bvh.h"
#include "tools/frames/Mechanism.h"

namespace zolvek::frames {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // 3 bytes a pixel (R, G, B), rows from the top
};

class Renderer {
 public:
  Renderer();

  // 0 <= frame < scene::kFrameCount; threads >= 1.
  RgbImage render(int frame, unsigned threads) const;

 private:
  struct View;
  struct Sample;

  Sample trace(const View& view, const Ray& ray) const;
  Vec3 shade(const View& view, const Material& m, const Vec3& colour, const Vec3& point, const Vec3& normal,
             const Vec3& toEye) const;

  // The sRGB byte of a linear value, rounded to nearest.
  std::uint8_t encodeSrgb(double linear) const;

  Mechanism mechanism_;
  Bvh bvh_;
  Vec3 dark_;                       // linear colour of ports and ring grooves
  Vec3 background_;                 // linear
  std::vector<double> shadowPass_;  // by material
  std::array<double, 255> srgbSteps_;  // srgbSteps_[b]: the linear value where byte b + 1 starts
};

}  // namespace zolvek::frames
