// The engine mechanism of the frames, built from the scene data as shapes in its body frame: two
// opposed-piston cylinders on one crankshaft, the far pistons driven through yokes and side rods.
#pragma once

#include <array>
#include <vector>

#include "tools/frames/Shape.h"
#include "tools/frames/Vec3.h"

namespace zolvek::frames {

struct Material {
  Vec3 colour;              // linear RGB
  double specular = 0.0;    // weight of the key light's highlight
  double opacity = 1.0;     // 1: opaque; below 1: translucent wall, more opaque at grazing angles
  double shadowPass = 0.0;  // share of light that passes on to surfaces behind
  Vec3 filter{1, 1, 1};     // translucent: colour filter on what is seen through it
  bool ports = false;       // Tube only: dark port openings in rings round the wall
  bool grooves = false;     // Cylinder only: dark ring grooves near the end disc (the piston crown)
};

enum MaterialId : int { kWall, kRim, kCrank, kBolt, kOrange, kRed, kRod, kYoke, kMaterialCount };

struct Mechanism {
  std::vector<Shape> shapes;
  std::array<Material, kMaterialCount> materials;
};

Mechanism buildMechanism();

// Linear-light value of an sRGB component (0..1).
double srgbToLinear(double c);

}  // namespace zolvek::frames
