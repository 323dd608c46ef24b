/*
 * Places the scene's world camera on a sphere round the target point, from the azimuth and
 * elevation, then turns its eye and axes back by the frame's angle about x into the body frame.
 * After that, primary() and project() are inverse pixel mappings: a pixel to a ray, and a body
 * point to a pixel.
 */
#include "tools/frames/Camera.h"

#include <cmath>
#include <numbers>

#include "tools/frames/Scene.h"

namespace zolvek::frames {

namespace {

using namespace scene;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

Camera::Camera(int frame) : angle_(radians(kDegreesPerFrame * frame)) {
  const double az = radians(kAzimuthDeg), el = radians(kElevationDeg);
  const Vec3 target{kTargetX, 0, 0};
  // Unit vector from the target to the eye; with both angles zero it is (0, 0, 1), the camera on
  // the +z side.
  const Vec3 away{-std::sin(az) * std::cos(el), std::sin(el), std::cos(az) * std::cos(el)};
  const Vec3 forward = -away;
  // Crossing with world up keeps right level, so up = right x forward completes an orthonormal
  // frame.
  const Vec3 right = normalize(cross(forward, {0, 1, 0}));
  eye_ = toBody(target + away * kCameraDistance);
  forward_ = toBody(forward);
  right_ = toBody(right);
  up_ = toBody(cross(right, forward));
}

Vec3 Camera::toBody(const Vec3& world) const { return rotateX(world, -angle_); }

Ray Camera::primary(double px, double py) const {
  // Pixel rows grow downwards, so the up offset is kTargetPixelY - py.
  const Vec3 d = forward_ * kFocalPixels + right_ * (px - kTargetPixelX) + up_ * (kTargetPixelY - py);
  return {eye_, normalize(d)};
}

Vec3 Camera::project(const Vec3& body) const {
  const Vec3 d = body - eye_;
  const double depth = dot(d, forward_);
  const double scale = kFocalPixels / depth;
  return {kTargetPixelX + dot(d, right_) * scale, kTargetPixelY - dot(d, up_) * scale, depth};
}

}  // namespace zolvek::frames
