#include "tools/frames/Renderer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <thread>

#include "tools/frames/Camera.h"
#include "tools/frames/Scene.h"

namespace zolvek::frames {

namespace {

using namespace scene;

constexpr double kSurfaceOffset = 1e-5;  // keeps a secondary ray off the surface it leaves
constexpr int kMaxLayers = 6;            // translucent walls a ray may pass before it stops
constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// Runs body(row) for every row, spread over `threads` threads; each row is handled exactly once.
void forEachRow(int rows, unsigned threads, const std::function<void(int)>& body) {
  std::atomic<int> next{0};
  const auto work = [&] {
    for (int row = next++; row < rows; row = next++) body(row);
  };
  std::vector<std::thread> pool;
  for (unsigned i = 1; i < threads; ++i) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
}

// x to the n-th power by repeated squaring: a fixed sequence of multiplications, where std::pow leaves
// the rounding to the C library. (The frames still call std::pow, sin, cos and atan2 elsewhere, so their
// bytes hold only for the same toolchain and C library.)
double power(double x, int n) {  // n >= 0
  double result = 1.0;
  for (; n > 0; n >>= 1, x *= x)
    if (n & 1) result *= x;
  return result;
}

std::uint32_t mixId(std::uint32_t id, std::uint32_t value) { return (id ^ value) * 0x01000193u; }

// True when the point of a cylinder wall (a tube along x) lies in one of the port openings.
bool inPort(const Hit& hit) {
  const double x = kCylinderStart + hit.axial;
  for (const PortRing& ring : kPortRings) {
    if (x < ring.from || x > ring.to) continue;
    const double turn = std::atan2(hit.local.z, hit.local.y) / (2.0 * std::numbers::pi) + 0.5;  // 0..1
    const double pitch = turn * kPortsPerRing;
    return pitch - std::floor(pitch) < kPortArcFraction;
  }
  return false;
}

// True when the side point of a piston lies in one of its ring grooves; the crown is the shape's end disc.
bool inGroove(const Shape& piston, const Hit& hit) {
  const double fromCrown = piston.length - hit.axial - kGrooveFirst;
  if (fromCrown < 0.0) return false;
  const double pitch = fromCrown / kGroovePitch;
  return pitch < kGrooves && (pitch - std::floor(pitch)) * kGroovePitch < kGrooveWidth;
}

}  // namespace

// Lights of one frame, in the body frame of the mechanism.
struct Renderer::View {
  Vec3 key, fill, sky;  // unit directions towards the key light, the fill light and the world's up
};

struct Renderer::Sample {
  Vec3 colour;            // linear RGB
  std::uint32_t id = 0;   // which surfaces the ray met, for edge detection
};

Renderer::Renderer()
    : mechanism_(buildMechanism()),
      bvh_(mechanism_.shapes),
      dark_{srgbToLinear(kPortColour.r), srgbToLinear(kPortColour.g), srgbToLinear(kPortColour.b)},
      background_{srgbToLinear(kBackground.r), srgbToLinear(kBackground.g), srgbToLinear(kBackground.b)} {
  for (const Material& m : mechanism_.materials) shadowPass_.push_back(m.shadowPass);
  for (std::size_t b = 0; b < srgbSteps_.size(); ++b)
    srgbSteps_[b] = srgbToLinear((static_cast<double>(b) + 0.5) / 255.0);
}

std::uint8_t Renderer::encodeSrgb(double linear) const {
  return static_cast<std::uint8_t>(std::upper_bound(srgbSteps_.begin(), srgbSteps_.end(), linear) - srgbSteps_.begin());
}

Vec3 Renderer::shade(const View& view, const Material& m, const Vec3& colour, const Vec3& point, const Vec3& normal,
                     const Vec3& toEye) const {
  const double ambient = kAmbientDown + (kAmbientUp - kAmbientDown) * (0.5 + 0.5 * dot(normal, view.sky));
  double light = ambient + kFillIntensity * std::max(0.0, dot(normal, view.fill));
  double highlight = 0.0;
  const double facing = dot(normal, view.key);
  if (facing > 0.0) {
    const Ray shadowRay{point + normal * kSurfaceOffset, view.key};
    const double passed = bvh_.transmittance(shadowRay, 0.0, kNoLimit, shadowPass_);
    light += kKeyIntensity * facing * passed;
    const Vec3 halfway = normalize(view.key + toEye);
    highlight = m.specular * kKeyIntensity * passed * power(std::max(0.0, dot(normal, halfway)), kShininess);
  }
  return colour * light + Vec3{highlight, highlight, highlight};
}

Renderer::Sample Renderer::trace(const View& view, const Ray& ray) const {
  Sample sample;
  sample.id = 0x811C9DC5u;
  double through = 1.0;  // share of the ray's light still to be found behind the walls met so far
  Vec3 tint{1, 1, 1};    // colour filter of those walls
  double tMin = 0.0;
  for (int layer = 0; layer < kMaxLayers; ++layer) {
    Hit hit;
    int shapeIndex = -1;
    if (!bvh_.nearest(ray, tMin, kNoLimit, hit, shapeIndex)) break;
    const Shape& shape = mechanism_.shapes[static_cast<std::size_t>(shapeIndex)];
    const Material& m = mechanism_.materials[static_cast<std::size_t>(shape.material)];
    const bool dark = (m.ports && inPort(hit)) || (m.grooves && inGroove(shape, hit));
    sample.id = mixId(sample.id, static_cast<std::uint32_t>(shapeIndex * 2 + (dark ? 1 : 0)));
    const Vec3 point = ray.origin + ray.direction * hit.t;
    const Vec3 lit = shade(view, m, dark ? dark_ : m.colour, point, hit.normal, -ray.direction);
    if (m.opacity >= 1.0 || dark) {
      sample.colour += lit * tint * through;
      return sample;
    }
    // A wall reflects more the more it is seen edge-on, and tints what is seen through it.
    const double grazing = 1.0 - std::abs(dot(hit.normal, ray.direction));
    const double alpha = m.opacity + (1.0 - m.opacity) * grazing * grazing;
    sample.colour += lit * tint * (through * alpha);
    through *= 1.0 - alpha;
    tint = tint * m.filter;
    tMin = hit.t + kSurfaceOffset;
  }
  sample.colour += background_ * tint * through;
  return sample;
}

RgbImage Renderer::render(int frame, unsigned threads) const {
  const Camera camera(frame);
  View view;
  view.key = camera.toBody(normalize({kKeyDirX, kKeyDirY, kKeyDirZ}));
  view.fill = camera.toBody(normalize({kFillDirX, kFillDirY, kFillDirZ}));
  view.sky = camera.toBody({0, 1, 0});

  // Pass 1: one sample at each pixel centre, with a roughly perceptual copy of its colour for edge tests.
  constexpr auto w = static_cast<std::size_t>(kWidth);
  const auto at = [](int x, int y) { return static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x); };
  std::vector<Sample> centre(w * static_cast<std::size_t>(kHeight));
  std::vector<Vec3> tone(centre.size());
  forEachRow(kHeight, threads, [&](int y) {
    for (int x = 0; x < kWidth; ++x) {
      const Sample s = trace(view, camera.primary(x + 0.5, y + 0.5));
      centre[at(x, y)] = s;
      tone[at(x, y)] = {std::sqrt(s.colour.x), std::sqrt(s.colour.y), std::sqrt(s.colour.z)};
    }
  });

  // Pass 2: pixels on an edge get a grid of samples; the rest keep their centre sample.
  RgbImage image{kWidth, kHeight, std::vector<std::uint8_t>(centre.size() * 3)};
  forEachRow(kHeight, threads, [&](int y) {
    for (int x = 0; x < kWidth; ++x) {
      const Sample& c = centre[at(x, y)];
      const Vec3& ct = tone[at(x, y)];
      bool edge = false;
      for (int ny = std::max(0, y - 1); ny <= std::min(kHeight - 1, y + 1) && !edge; ++ny) {
        for (int nx = std::max(0, x - 1); nx <= std::min(kWidth - 1, x + 1) && !edge; ++nx) {
          const Vec3 d = tone[at(nx, ny)] - ct;
          edge = centre[at(nx, ny)].id != c.id ||
                 std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)}) > kEdgeContrast;
        }
      }
      Vec3 colour = c.colour;
      if (edge) {
        colour = {};
        for (int sy = 0; sy < kEdgeGrid; ++sy)
          for (int sx = 0; sx < kEdgeGrid; ++sx)
            colour += trace(view, camera.primary(x + (sx + 0.5) / kEdgeGrid, y + (sy + 0.5) / kEdgeGrid)).colour;
        colour = colour * (1.0 / (kEdgeGrid * kEdgeGrid));
      }
      std::uint8_t* out = &image.pixels[at(x, y) * 3];
      out[0] = encodeSrgb(colour.x);
      out[1] = encodeSrgb(colour.y);
      out[2] = encodeSrgb(colour.z);
    }
  });
  return image;
}

}  // namespace zolvek::frames
