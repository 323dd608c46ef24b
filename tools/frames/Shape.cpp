#include "tools/frames/Shape.h"

#include <algorithm>
#include <cmath>

namespace zolvek::frames {

namespace {

constexpr double kParallel = 1e-12;  // below this, a ray counts as parallel to a surface

// Ray in a cylinder's terms: offsets perpendicular to the axis and positions along it.
struct AxisFrame {
  Vec3 ocPerp, dirPerp;  // perpendicular parts of origin - start and of the direction
  double ocAxial, dirAxial;
};

AxisFrame axisFrame(const Shape& s, const Ray& ray) {
  const Vec3 oc = ray.origin - s.origin;
  const double ocAxial = dot(oc, s.axis);
  const double dirAxial = dot(ray.direction, s.axis);
  return {oc - s.axis * ocAxial, ray.direction - s.axis * dirAxial, ocAxial, dirAxial};
}

// Both roots of |ocPerp + t dirPerp| = r, nearest first; false when the ray misses or runs parallel.
bool sideRoots(const AxisFrame& f, double r, double& t0, double& t1) {
  const double a = dot(f.dirPerp, f.dirPerp);
  if (a < kParallel) return false;
  const double b = dot(f.dirPerp, f.ocPerp);
  const double c = dot(f.ocPerp, f.ocPerp) - r * r;
  const double disc = b * b - a * c;
  if (disc < 0.0) return false;
  const double root = std::sqrt(disc);
  t0 = (-b - root) / a;
  t1 = (-b + root) / a;
  return true;
}

// Keeps the candidate t as the hit when it is nearer than the best so far; `sign` turns the radial normal
// outwards (+1) or inwards (-1).
void tryRadial(const Shape& s, const AxisFrame& f, double t, double r, double sign, double tMin, double& best,
               Hit& hit) {
  if (t <= tMin || t >= best) return;
  const double axial = f.ocAxial + t * f.dirAxial;
  if (axial < 0.0 || axial > s.length) return;
  best = t;
  const Vec3 radial = f.ocPerp + f.dirPerp * t;
  hit.t = t;
  hit.normal = radial * (sign / r);
  hit.axial = axial;
  hit.local = radial + s.axis * axial;
}

// End discs (solid when inner == 0, annular otherwise).
void tryCaps(const Shape& s, const AxisFrame& f, double outer, double inner, double tMin, double& best, Hit& hit) {
  if (std::abs(f.dirAxial) < kParallel) return;
  for (int end = 0; end < 2; ++end) {
    const double at = end == 0 ? 0.0 : s.length;
    const double t = (at - f.ocAxial) / f.dirAxial;
    if (t <= tMin || t >= best) continue;
    const Vec3 radial = f.ocPerp + f.dirPerp * t;
    const double r2 = dot(radial, radial);
    if (r2 > outer * outer || r2 < inner * inner) continue;
    best = t;
    hit.t = t;
    hit.normal = end == 0 ? -s.axis : s.axis;
    hit.axial = at;
    hit.local = radial + s.axis * at;
  }
}

bool intersectBox(const Shape& s, const Ray& ray, double tMin, double tMax, Hit& hit) {
  const Vec3 d = ray.origin - s.origin;
  const Vec3 axes[3] = {s.axis, s.axis2, s.axis3};
  double tNear = tMin, tFar = tMax;
  int nearAxis = -1;
  double nearSign = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double o = dot(d, axes[k]);
    const double v = dot(ray.direction, axes[k]);
    const double h = s.half[k];
    if (std::abs(v) < kParallel) {
      if (o < -h || o > h) return false;
      continue;
    }
    double ta = (-h - o) / v, tb = (h - o) / v;
    double sign = -1.0;  // entering through the -h face when v > 0
    if (ta > tb) {
      std::swap(ta, tb);
      sign = 1.0;
    }
    if (ta > tNear) {
      tNear = ta;
      nearAxis = k;
      nearSign = sign;
    }
    tFar = std::min(tFar, tb);
    if (tNear > tFar) return false;
  }
  if (nearAxis < 0) return false;  // the ray starts inside: solids are only seen from outside
  hit.t = tNear;
  hit.normal = axes[nearAxis] * nearSign;
  hit.axial = 0.0;
  hit.local = {};
  return true;
}

}  // namespace

Shape makeCylinder(const Vec3& start, const Vec3& end, double radius, int material) {
  Shape s;
  s.kind = ShapeKind::Cylinder;
  s.origin = start;
  s.length = length(end - start);
  s.axis = (end - start) * (1.0 / s.length);
  s.radius = radius;
  s.material = material;
  return s;
}

Shape makeTube(const Vec3& start, const Vec3& end, double radius, int material) {
  Shape s = makeCylinder(start, end, radius, material);
  s.kind = ShapeKind::Tube;
  return s;
}

Shape makeRing(const Vec3& start, const Vec3& end, double radius, double innerRadius, int material) {
  Shape s = makeCylinder(start, end, radius, material);
  s.kind = ShapeKind::Ring;
  s.innerRadius = innerRadius;
  return s;
}

Shape makeBox(const Vec3& centre, const Vec3& u, const Vec3& v, const Vec3& half, int material) {
  Shape s;
  s.kind = ShapeKind::Box;
  s.origin = centre;
  s.axis = u;
  s.axis2 = v;
  s.axis3 = cross(u, v);
  s.half = half;
  s.material = material;
  return s;
}

Aabb bounds(const Shape& s) {
  if (s.kind == ShapeKind::Box) {
    const Vec3 e{std::abs(s.axis.x) * s.half.x + std::abs(s.axis2.x) * s.half.y + std::abs(s.axis3.x) * s.half.z,
                 std::abs(s.axis.y) * s.half.x + std::abs(s.axis2.y) * s.half.y + std::abs(s.axis3.y) * s.half.z,
                 std::abs(s.axis.z) * s.half.x + std::abs(s.axis2.z) * s.half.y + std::abs(s.axis3.z) * s.half.z};
    return {s.origin - e, s.origin + e};
  }
  // A disc of radius r perpendicular to unit d reaches r * sqrt(1 - d_k^2) along world axis k.
  const auto reach = [&](double dk) { return s.radius * std::sqrt(std::max(0.0, 1.0 - dk * dk)); };
  const Vec3 e{reach(s.axis.x), reach(s.axis.y), reach(s.axis.z)};
  const Vec3 end = s.origin + s.axis * s.length;
  const Vec3 lo{std::min(s.origin.x, end.x), std::min(s.origin.y, end.y), std::min(s.origin.z, end.z)};
  const Vec3 hi{std::max(s.origin.x, end.x), std::max(s.origin.y, end.y), std::max(s.origin.z, end.z)};
  return {lo - e, hi + e};
}

bool intersect(const Shape& s, const Ray& ray, double tMin, double tMax, Hit& hit) {
  if (s.kind == ShapeKind::Box) return intersectBox(s, ray, tMin, tMax, hit);
  const AxisFrame f = axisFrame(s, ray);
  double best = tMax;
  double t0 = 0.0, t1 = 0.0;
  switch (s.kind) {
    case ShapeKind::Cylinder:
      if (sideRoots(f, s.radius, t0, t1)) tryRadial(s, f, t0, s.radius, 1.0, tMin, best, hit);
      tryCaps(s, f, s.radius, 0.0, tMin, best, hit);
      break;
    case ShapeKind::Tube:
      if (sideRoots(f, s.radius, t0, t1)) {
        tryRadial(s, f, t0, s.radius, 1.0, tMin, best, hit);
        tryRadial(s, f, t1, s.radius, -1.0, tMin, best, hit);
      }
      break;
    case ShapeKind::Ring:
      if (sideRoots(f, s.radius, t0, t1)) tryRadial(s, f, t0, s.radius, 1.0, tMin, best, hit);
      if (sideRoots(f, s.innerRadius, t0, t1)) tryRadial(s, f, t1, s.innerRadius, -1.0, tMin, best, hit);
      tryCaps(s, f, s.radius, s.innerRadius, tMin, best, hit);
      break;
    case ShapeKind::Box:
      break;
  }
  return best < tMax;
}

}  // namespace zolvek::frames
