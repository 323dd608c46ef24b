// Analytic shapes of the frame renderer: solid capped cylinders, thin open tubes, thick rings and oriented
// boxes, each with its axis-aligned bounding box and a ray intersection.
#pragma once

#include <cstdint>

#include "tools/frames/Vec3.h"

namespace zolvek::frames {

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
};

struct Aabb {
  Vec3 lo, hi;  // lo <= hi in every component
};

enum class ShapeKind : std::uint8_t {
  Cylinder,  // solid, both ends capped
  Tube,      // thin open wall: side surface only, seen from both sides
  Ring,      // thick-walled short tube: outer and inner sides plus the two annular ends
  Box,       // oriented box
};

struct Shape {
  ShapeKind kind = ShapeKind::Cylinder;
  Vec3 origin;          // Cylinder, Tube, Ring: centre of the start disc; Box: centre
  Vec3 axis{1, 0, 0};   // unit; Cylinder, Tube, Ring: from start to end; Box: first edge direction
  Vec3 axis2{0, 1, 0};  // Box only: second edge direction, unit and perpendicular to axis
  Vec3 axis3{0, 0, 1};  // Box only: cross(axis, axis2)
  double length = 0.0;  // Cylinder, Tube, Ring: distance from start to end disc
  double radius = 0.0;  // Cylinder, Tube, Ring: outer radius
  double innerRadius = 0.0;  // Ring: 0 < innerRadius < radius
  Vec3 half;                 // Box: half extents along axis, axis2, axis3
  int material = 0;          // index into the renderer's material table
};

struct Hit {
  double t = 0.0;  // distance along the ray
  Vec3 normal;     // unit, facing the ray's origin
  double axial = 0.0;  // Tube and Ring: distance of the hit point from the start disc along the axis
  Vec3 local;          // Tube: hit point relative to the start centre, for surface patterns
};

Shape makeCylinder(const Vec3& start, const Vec3& end, double radius, int material);   // start != end
Shape makeTube(const Vec3& start, const Vec3& end, double radius, int material);       // start != end
Shape makeRing(const Vec3& start, const Vec3& end, double radius, double innerRadius, int material);
// Box centred at `centre` with edges along unit `u` and `v` (perpendicular), half extents `half` along u, v, u x v.
Shape makeBox(const Vec3& centre, const Vec3& u, const Vec3& v, const Vec3& half, int material);

Aabb bounds(const Shape& shape);

// The nearest intersection with tMin < t < tMax; false when there is none.
bool intersect(const Shape& shape, const Ray& ray, double tMin, double tMax, Hit& hit);

}  // namespace zolvek::frames
