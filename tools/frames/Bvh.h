// Bounding volume hierarchy over a fixed list of shapes: nearest-hit queries and the light that passes a
// segment, both visiting only the boxes that the ray crosses.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/frames/Shape.h"

namespace zolvek::frames {

class Bvh {
 public:
  explicit Bvh(std::vector<Shape> shapes);  // !shapes.empty()

  const std::vector<Shape>& shapes() const { return shapes_; }

  // The nearest hit with tMin < t < tMax; its shape's index in shapes() goes to `shapeIndex`.
  bool nearest(const Ray& ray, double tMin, double tMax, Hit& hit, int& shapeIndex) const;

  // Product of passByMaterial[shape.material] over every shape that the segment tMin < t < tMax meets;
  // 0 as soon as one passes nothing. passByMaterial covers every material of shapes().
  double transmittance(const Ray& ray, double tMin, double tMax, std::span<const double> passByMaterial) const;

 private:
  struct Node {
    Aabb box;
    std::int32_t left = -1;  // inner node: the two children; leaf: -1
    std::int32_t right = -1;
    std::int32_t first = 0;  // leaf: first entry of order_
    std::int32_t count = 0;  // leaf: number of shapes
  };

  std::int32_t build(std::int32_t first, std::int32_t count);

  std::vector<Shape> shapes_;
  std::vector<Aabb> shapeBoxes_;
  std::vector<std::int32_t> order_;  // shape indices, grouped by leaf
  std::vector<Node> nodes_;          // nodes_[0] is the root
};

}  // namespace zolvek::frames
