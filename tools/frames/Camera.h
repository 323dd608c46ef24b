// The camera of frame i, in the body frame of the mechanism: the world camera of the scene turned back by
// the frame's angle about the x axis, which shows the same picture as the mechanism turned forwards.
#pragma once

#include "tools/frames/Shape.h"
#include "tools/frames/Vec3.h"

namespace zolvek::frames {

class Camera {
 public:
  explicit Camera(int frame);  // 0 <= frame < scene::kFrameCount

  // A direction fixed in the world (lights, the sky) as the body frame of this frame sees it.
  Vec3 toBody(const Vec3& world) const;

  // The ray through the picture point (px, py), in pixels from the top-left corner (a pixel's centre is at
  // +0.5, +0.5).
  Ray primary(double px, double py) const;

  // Where a body point appears: {px, py, distance along the line of sight}; the point is in front of the
  // camera.
  Vec3 project(const Vec3& body) const;

 private:
  double angle_;  // radians the mechanism is turned by
  Vec3 eye_, forward_, right_, up_;
};

}  // namespace zolvek::frames
