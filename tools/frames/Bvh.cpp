/*
 * Builds a bounding volume hierarchy over a list of shapes and answers two ray queries against it.
 * The constructor boxes each shape and fills order_ with shape indices; build then sorts slices of
 * order_ and appends nodes to nodes_, so each leaf names a contiguous run of order_. nearest walks
 * the tree with a fixed-size stack, nearer child first, narrowing `best` to the closest hit.
 * transmittance visits every box the ray crosses within its bounds and multiplies in a pass factor
 * for each shape it hits. Both queries start from nodes_[0] as the root.
 */
#include "tools/frames/Bvh.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace zolvek::frames {

namespace {

// Runs of at most two shapes become leaves; three or more are split again.
constexpr std::int32_t kLeafSize = 2;
// Size of the query stacks; a node is pushed only while top < kMaxDepth.
constexpr std::size_t kMaxDepth = 64;  // the tree is balanced: depth ~ log2(shapes)

Aabb merge(const Aabb& a, const Aabb& b) {
  return {{std::min(a.lo.x, b.lo.x), std::min(a.lo.y, b.lo.y), std::min(a.lo.z, b.lo.z)},
          {std::max(a.hi.x, b.hi.x), std::max(a.hi.y, b.hi.y), std::max(a.hi.z, b.hi.z)}};
}

// Ray with precomputed reciprocal direction for the slab test.
struct SlabRay {
  // A zero direction component gives an infinite reciprocal, which the slab test in enter
  // tolerates.
  Vec3 origin, inverse;
  explicit SlabRay(const Ray& r)
      : origin(r.origin), inverse{1.0 / r.direction.x, 1.0 / r.direction.y, 1.0 / r.direction.z} {}
};

constexpr double kMiss = std::numeric_limits<double>::infinity();

// Entry distance into the box when the ray crosses it within (tMin, tMax), else kMiss. A NaN from 0 * inf
// (a ray in the plane of a side) leaves the bounds unchanged.
inline double enter(const Aabb& b, const SlabRay& r, double tMin, double tMax) {
  const double ax = (b.lo.x - r.origin.x) * r.inverse.x, bx = (b.hi.x - r.origin.x) * r.inverse.x;
  const double ay = (b.lo.y - r.origin.y) * r.inverse.y, by = (b.hi.y - r.origin.y) * r.inverse.y;
  const double az = (b.lo.z - r.origin.z) * r.inverse.z, bz = (b.hi.z - r.origin.z) * r.inverse.z;
  // t0 is the latest slab entry and t1 the earliest exit. For example, x slab [2,5], y slab [3,8],
  // z slab [1,9], tMin 0 and tMax 10 give t0 = 3 and t1 = 5, so enter returns 3.
  const double t0 = std::max({tMin, std::min(ax, bx), std::min(ay, by), std::min(az, bz)});
  const double t1 = std::min({tMax, std::max(ax, bx), std::max(ay, by), std::max(az, bz)});
  return t0 <= t1 ? t0 : kMiss;
}

std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i); }

}  // namespace

Bvh::Bvh(std::vector<Shape> shapes) : shapes_(std::move(shapes)) {
  shapeBoxes_.reserve(shapes_.size());
  for (const Shape& s : shapes_) shapeBoxes_.push_back(bounds(s));
  order_.resize(shapes_.size());
  for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<std::int32_t>(i);
  // A binary tree over n shapes has fewer than 2n nodes, so the push_back calls in build never
  // reallocate.
  nodes_.reserve(2 * shapes_.size());
  build(0, static_cast<std::int32_t>(shapes_.size()));
}

std::int32_t Bvh::build(std::int32_t first, std::int32_t count) {
  // The index is taken before recursing and the children are appended after it, so a parent comes
  // before its children and the root is node 0.
  const auto index = static_cast<std::int32_t>(nodes_.size());
  nodes_.push_back({});
  Aabb box = shapeBoxes_[at(order_[at(first)])];
  for (std::int32_t i = 1; i < count; ++i) box = merge(box, shapeBoxes_[at(order_[at(first + i)])]);
  nodes_[at(index)].box = box;
  if (count <= kLeafSize) {
    nodes_[at(index)].first = first;
    nodes_[at(index)].count = count;
    return index;
  }
  // Split at the median of the box centres along the longest side; a stable sort keeps ties in shape order,
  // so the tree is the same on every run.
  const Vec3 size = box.hi - box.lo;
  const int axis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
  // The sum is twice the centre, which sorts the same way and saves a division.
  const auto centre = [&](std::int32_t s) { return shapeBoxes_[at(s)].lo[axis] + shapeBoxes_[at(s)].hi[axis]; };
  const auto begin = order_.begin() + first;
  std::stable_sort(begin, begin + count, [&](std::int32_t a, std::int32_t b) { return centre(a) < centre(b); });
  // For count 5, the left child becomes a leaf of 2 and the right child, with 3, is split again
  // into 1 and 2.
  const std::int32_t half = count / 2;
  const std::int32_t left = build(first, half);
  const std::int32_t right = build(first + half, count - half);
  nodes_[at(index)].left = left;
  nodes_[at(index)].right = right;
  return index;
}

bool Bvh::nearest(const Ray& ray, double tMin, double tMax, Hit& hit, int& shapeIndex) const {
  const SlabRay slab(ray);
  std::array<std::int32_t, kMaxDepth> stack{};
  std::size_t top = 0;
  double best = tMax;
  bool found = false;
  // The root is pushed only when the ray enters it before `best`.
  if (enter(nodes_[0].box, slab, tMin, best) < best) stack[top++] = 0;
  while (top > 0) {
    const Node& node = nodes_[at(stack[--top])];
    if (node.left < 0) {
      for (std::int32_t i = 0; i < node.count; ++i) {
        const std::int32_t s = order_[at(node.first + i)];
        Hit h;
        // Passing `best` as the far bound means only hits closer than the current one are
        // accepted.
        if (intersect(shapes_[at(s)], ray, tMin, best, h)) {
          best = h.t;
          hit = h;
          shapeIndex = s;
          found = true;
        }
      }
      continue;
    }
    const double tl = enter(nodes_[at(node.left)].box, slab, tMin, best);
    const double tr = enter(nodes_[at(node.right)].box, slab, tMin, best);
    // Push the farther child first so that the nearer one is visited first and shrinks `best` early.
    const bool leftNearer = tl <= tr;
    const std::int32_t nearChild = leftNearer ? node.left : node.right;
    const std::int32_t farChild = leftNearer ? node.right : node.left;
    const double tNear = std::min(tl, tr), tFar = std::max(tl, tr);
    // A missed child has entry kMiss, which is infinity, so it is never below `best` and is never
    // pushed.
    if (tFar < best && top < kMaxDepth) stack[top++] = farChild;
    if (tNear < best && top < kMaxDepth) stack[top++] = nearChild;
  }
  return found;
}

double Bvh::transmittance(const Ray& ray, double tMin, double tMax, std::span<const double> passByMaterial) const {
  const SlabRay slab(ray);
  std::array<std::int32_t, kMaxDepth> stack{};
  std::size_t top = 0;
  double light = 1.0;
  // Unlike nearest, the bound never shrinks: every shape hit within (tMin, tMax) contributes its
  // material's factor.
  if (enter(nodes_[0].box, slab, tMin, tMax) < kMiss) stack[top++] = 0;
  while (top > 0) {
    const Node& node = nodes_[at(stack[--top])];
    if (node.left < 0) {
      for (std::int32_t i = 0; i < node.count; ++i) {
        const Shape& s = shapes_[at(order_[at(node.first + i)])];
        Hit h;
        if (intersect(s, ray, tMin, tMax, h)) {
          light *= passByMaterial[static_cast<std::size_t>(s.material)];
          // Once the product reaches zero, no further shape can change the result.
          if (light <= 0.0) return 0.0;
        }
      }
      continue;
    }
    for (const std::int32_t child : {node.left, node.right})
      if (enter(nodes_[at(child)].box, slab, tMin, tMax) < kMiss && top < kMaxDepth) stack[top++] = child;
  }
  return light;
}

}  // namespace zolvek::frames
