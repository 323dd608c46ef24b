#include "tools/frames/Mechanism.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/frames/Scene.h"

namespace zolvek::frames {

namespace {

using namespace scene;

constexpr Vec3 kX{1, 0, 0}, kY{0, 1, 0};

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

Vec3 linear(const Rgb& c) { return {srgbToLinear(c.r), srgbToLinear(c.g), srgbToLinear(c.b)}; }

// Centre of the crank pin at angle `angle` (radians, from +x towards +z) in the plane y.
Vec3 crankPin(double angle, double y) { return {kCrankRadius * std::cos(angle), y, kCrankRadius * std::sin(angle)}; }

// Distance along x from the shaft axis to the other end of a rod whose big end is on the pin at `angle`,
// the other end sliding along z = 0.
double slideX(double angle) {
  const double offset = kCrankRadius * std::sin(angle);
  return kCrankRadius * std::cos(angle) + std::sqrt(kRodLength * kRodLength - offset * offset);
}

struct Throw {
  double y, angle;
};

class Builder {
 public:
  void add(const Shape& s) { shapes.push_back(s); }

  // Crank pin between two webs; each web a rounded arm from the shaft axis to the pin.
  void crankThrow(const Throw& t) {
    const Vec3 pin = crankPin(t.angle, t.y);
    add(makeCylinder(pin - kY * kPinHalfLength, pin + kY * kPinHalfLength, kPinRadius, kCrank));
    const Vec3 radial{std::cos(t.angle), 0, std::sin(t.angle)};
    for (const double side : {-1.0, 1.0}) {
      const double y = t.y + side * (kPinHalfLength + kWebHalfThickness);
      const Vec3 mid{radial.x * kCrankRadius * 0.5, y, radial.z * kCrankRadius * 0.5};
      add(makeBox(mid, radial, kY, {kCrankRadius * 0.5, kWebHalfThickness, kWebHalfWidth}, kCrank));
      for (const Vec3& end : {Vec3{0, y, 0}, Vec3{pin.x, y, pin.z}})
        add(makeCylinder(end - kY * kWebHalfThickness, end + kY * kWebHalfThickness, kWebHalfWidth, kCrank));
    }
  }

  // Connecting rod from the pin at (angle, y) to the slider at x on the line z = 0 of that plane.
  void connectingRod(double angle, double y, double x) {
    const Vec3 pin = crankPin(angle, y);
    const Vec3 slider{x, y, 0};
    add(makeCylinder(pin - kY * kPinHalfLength, pin + kY * kPinHalfLength, kBigEndRadius, kRod));
    add(makeCylinder(pin, slider, kRodRadius, kRod));
    add(makeCylinder(slider - kY * (kPinHalfLength * 0.8), slider + kY * (kPinHalfLength * 0.8), kSmallEndRadius,
                     kRod));
  }

  void cylinder(double y, double crankAngle) {
    const Vec3 axisStart{kCylinderStart, y, 0}, axisEnd{kCylinderEnd, y, 0};
    add(makeTube(axisStart, axisEnd, kCylinderRadius, kWall));
    add(makeRing(axisStart, axisStart + kX * kRimLength, kRimRadius, kCylinderRadius, kRim));
    add(makeRing(axisEnd - kX * kRimLength, axisEnd, kRimRadius, kCylinderRadius, kRim));
    const Vec3 band{kBandCentre - kBandLength * 0.5, y, 0};
    add(makeRing(band, band + kX * kBandLength, kRimRadius, kCylinderRadius, kRim));

    // Crank-side piston on the middle throw.
    const double pinX = slideX(crankAngle);
    const double crown = pinX + kPinToCrown;
    add(makeCylinder({crown - kPistonLength, y, 0}, {crown, y, 0}, kPistonRadius, kOrange));  // crown at the end
    connectingRod(crankAngle, y, pinX);

    // Far piston, moved by the yoke whose guides follow the two outer throws, half a turn from the middle one.
    const double yokeAngle = crankAngle + std::numbers::pi;
    const double guideX = slideX(yokeAngle);
    const double redCrown = guideX + kGuideToRedCrown;
    const double crossX = guideX + kYokeLength;
    add(makeCylinder({redCrown + kPistonLength, y, 0}, {redCrown, y, 0}, kPistonRadius, kRed));  // crown at the end
    add(makeCylinder({redCrown + kPistonLength, y, 0}, {crossX, y, 0}, kPistonRodRadius, kYoke));
    add(makeBox({crossX, y, 0}, kX, kY,
                {kCrossHeadHalfLength, kYokeHalfSpan + kGuideHalf, kCrossHeadHalfDepth}, kYoke));
    for (const double side : {-1.0, 1.0}) {
      const double barY = y + side * kYokeHalfSpan;
      add(makeBox({(guideX + crossX) * 0.5, barY, 0}, kX, kY,
                  {(crossX - guideX) * 0.5, kBarHalfWidth, kBarHalfDepth}, kYoke));
      add(makeBox({guideX, barY, 0}, kX, kY, {kGuideHalf, kGuideHalf * 0.8, kGuideHalf}, kYoke));
      connectingRod(yokeAngle, barY, guideX);
    }
  }

  void crankshaft(std::vector<Throw> throws) {
    std::sort(throws.begin(), throws.end(), [](const Throw& a, const Throw& b) { return a.y < b.y; });
    const double throwHalf = kPinHalfLength + 2 * kWebHalfThickness;
    double y = kShaftLowEnd;
    for (const Throw& t : throws) {
      crankThrow(t);
      add(makeCylinder({0, y, 0}, {0, t.y - throwHalf, 0}, kJournalRadius, kCrank));
      y = t.y + throwHalf;
    }
    add(makeCylinder({0, y, 0}, {0, kShaftHighEnd, 0}, kJournalRadius, kCrank));
    const double face = kShaftHighEnd + kFlangeThickness;
    add(makeCylinder({0, kShaftHighEnd, 0}, {0, face, 0}, kFlangeRadius, kCrank));
    for (int i = 0; i < kFlangeBolts; ++i) {
      const double a = 2.0 * std::numbers::pi * (i + 0.5) / kFlangeBolts;
      const Vec3 at{kBoltCircle * std::cos(a), face, kBoltCircle * std::sin(a)};
      add(makeCylinder(at - kY * 0.01, at + kY * kBoltHeight, kBoltRadius, kBolt));
    }
  }

  std::vector<Shape> shapes;
};

}  // namespace

double srgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

Mechanism buildMechanism() {
  Mechanism m;
  m.materials[kWall] = {.colour = linear(kCylinderYellow),
                        .specular = 0.45,
                        .opacity = kWallOpacity,
                        .shadowPass = kWallShadowPass,
                        .filter = linear(kWallFilter),
                        .ports = true};
  m.materials[kRim] = {.colour = linear(kCylinderYellow), .specular = 0.35};
  m.materials[kCrank] = {.colour = linear(kCrankYellow), .specular = 0.45};
  m.materials[kBolt] = {.colour = linear(kBoltColour), .specular = 0.30};
  m.materials[kOrange] = {.colour = linear(kOrangePiston), .specular = 0.40, .grooves = true};
  m.materials[kRed] = {.colour = linear(kRedPiston), .specular = 0.40, .grooves = true};
  m.materials[kRod] = {.colour = linear(kRodBlue), .specular = 0.45};
  m.materials[kYoke] = {.colour = linear(kYokeGreen), .specular = 0.35};

  Builder b;
  std::vector<Throw> throws;
  for (int c = 0; c < 2; ++c) {
    const double y = c == 0 ? kCylinderOffset : -kCylinderOffset;
    const double middle = radians(kCrankAngleDeg) + c * std::numbers::pi;
    b.cylinder(y, middle);
    throws.push_back({y, middle});
    throws.push_back({y - kYokeHalfSpan, middle + std::numbers::pi});
    throws.push_back({y + kYokeHalfSpan, middle + std::numbers::pi});
  }
  b.crankshaft(throws);
  m.shapes = std::move(b.shapes);
  return m;
}

}  // namespace zolvek::frames
