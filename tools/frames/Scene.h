// The scene of the 24 frames as plain data: picture size, camera, lights, colours and the dimensions and
// pose of the engine mechanism.
//
// Body frame of the mechanism (arbitrary units): x runs along the cylinders
// from the crank end, y along the crankshaft towards its flanged end, z = x cross y. The crankshaft axis is
// the y axis; the cylinder axes lie at z = 0, y = +/-kCylinderOffset. Frame i shows the body turned by
// i * kDegreesPerFrame about the x axis (the cylinders' long axis), +y towards +z; the world frame equals the
// body frame of frame 0, with y up and the camera on the +z side, so the flange points up in frame 0.
#pragma once

#include "form/MomentumForm.h"

namespace zolvek::frames::scene {

struct Rgb {  // sRGB components in 0..1
  double r, g, b;
};

// Picture.
inline constexpr int kWidth = form::kFrameWidth;    // an image control's picture
inline constexpr int kHeight = form::kFrameHeight;
inline constexpr int kFrameCount = static_cast<int>(form::kImageCount);  // a frame per image control
inline constexpr double kDegreesPerFrame = 360.0 / kFrameCount;
static_assert(kDegreesPerFrame * kFrameCount == 360.0, "the frames make exactly one turn");

// Camera, in the world frame: it looks at the point (kTargetX, 0, 0) on the turning axis from kCameraDistance
// away, from kAzimuthDeg towards -x (the crank end) and kElevationDeg above the horizon. That point appears
// at pixel (kTargetPixelX, kTargetPixelY), placed so that the mechanism, over the whole turn, keeps to the
// middle of the part of the frame that the viewer shows (the top-left 1014 x 741 pixels).
inline constexpr double kTargetX = 3.75;
inline constexpr double kCameraDistance = 40.0;
inline constexpr double kAzimuthDeg = 24.0;
inline constexpr double kElevationDeg = 16.0;
inline constexpr double kFocalPixels = 3000.0;  // focal length in pixels
inline constexpr double kTargetPixelX = 510.0;
inline constexpr double kTargetPixelY = 338.0;

// Anti-aliasing: pixels whose centre sample differs from a neighbour's (another surface, or a colour step
// above kEdgeContrast) are resampled on a kEdgeGrid x kEdgeGrid grid.
inline constexpr int kEdgeGrid = 4;
inline constexpr double kEdgeContrast = 0.03;

// Lights, world frame (fixed to the camera, so the mechanism turns under them). Directions point towards
// the light.
inline constexpr double kKeyDirX = -0.45, kKeyDirY = 0.80, kKeyDirZ = 0.55;
inline constexpr double kKeyIntensity = 0.80;
inline constexpr double kFillDirX = 0.60, kFillDirY = -0.15, kFillDirZ = 0.70;
inline constexpr double kFillIntensity = 0.28;
inline constexpr double kAmbientUp = 0.30;    // ambient light on faces turned up ...
inline constexpr double kAmbientDown = 0.16;  // ... and down
inline constexpr int kShininess = 48;  // exponent of the highlight

// Colours.
inline constexpr Rgb kBackground{1.0, 1.0, 1.0};
inline constexpr Rgb kCylinderYellow{0.98, 0.82, 0.16};
inline constexpr Rgb kCrankYellow{0.95, 0.76, 0.10};
inline constexpr Rgb kBoltColour{0.55, 0.42, 0.12};
inline constexpr Rgb kPortColour{0.20, 0.14, 0.06};  // port openings and piston ring grooves
inline constexpr Rgb kOrangePiston{1.00, 0.52, 0.08};
inline constexpr Rgb kRedPiston{0.90, 0.07, 0.06};
inline constexpr Rgb kRodBlue{0.16, 0.36, 0.86};
inline constexpr Rgb kYokeGreen{0.14, 0.62, 0.26};

// Cylinder walls are translucent: opacity kWallOpacity seen square on, rising towards 1 at grazing angles.
inline constexpr double kWallOpacity = 0.05;
inline constexpr Rgb kWallFilter{1.0, 0.97, 0.86};  // what the wall does to the colours seen through it
inline constexpr double kWallShadowPass = 0.70;  // light that passes a wall on its way to a surface

// Crankshaft.
inline constexpr double kCrankRadius = 0.70;      // crank pin offset from the shaft axis
inline constexpr double kJournalRadius = 0.24;
inline constexpr double kPinRadius = 0.22;
inline constexpr double kPinHalfLength = 0.17;
inline constexpr double kWebHalfThickness = 0.07;
inline constexpr double kWebHalfWidth = 0.30;
inline constexpr double kShaftLowEnd = -3.75;     // the plain end
inline constexpr double kShaftHighEnd = 3.60;     // where the flange starts
inline constexpr double kFlangeRadius = 0.95;
inline constexpr double kFlangeThickness = 0.22;
inline constexpr int kFlangeBolts = 6;
inline constexpr double kBoltCircle = 0.70;
inline constexpr double kBoltRadius = 0.09;
inline constexpr double kBoltHeight = 0.08;

// Crank angle of cylinder 0's middle throw, from +x towards +z. Its yoke throws are 180 degrees on; cylinder 1
// runs half a turn behind cylinder 0 (even firing), so its middle throw is at +180 and its yoke throws at +0.
inline constexpr double kCrankAngleDeg = 50.0;

// Cylinders.
inline constexpr double kCylinderOffset = 1.75;   // |y| of each cylinder axis
inline constexpr double kCylinderStart = 2.45;    // crank end of the wall
inline constexpr double kCylinderEnd = 6.10;      // far end of the wall
inline constexpr double kCylinderRadius = 0.84;
inline constexpr double kRimRadius = 0.98;
inline constexpr double kRimLength = 0.16;
inline constexpr double kBandCentre = 4.35;       // a narrow band round the middle, where the pistons meet
inline constexpr double kBandLength = 0.12;

// Port rings: each ring has kPortsPerRing openings, kPortArcFraction of their pitch wide, between the axial
// positions given.
struct PortRing {
  double from, to;
};
inline constexpr PortRing kPortRings[] = {{2.78, 3.00}, {3.10, 3.32}, {5.40, 5.62}, {5.72, 5.94}};
inline constexpr int kPortsPerRing = 12;
inline constexpr double kPortArcFraction = 0.55;

// Pistons.
inline constexpr double kPistonRadius = 0.78;
inline constexpr double kPistonLength = 1.15;
inline constexpr double kRodLength = 2.60;        // every connecting rod, pin centre to pin centre
inline constexpr double kRodRadius = 0.12;
inline constexpr double kBigEndRadius = 0.30;
inline constexpr double kSmallEndRadius = 0.20;
inline constexpr double kGrooveFirst = 0.10;     // piston ring grooves: crown to the first groove's start,
inline constexpr double kGroovePitch = 0.13;     // from one groove's start to the next,
inline constexpr double kGrooveWidth = 0.035;    // the groove's width
inline constexpr int kGrooves = 3;
inline constexpr double kPinToCrown = 0.75;       // crank-side piston: from its pin to its crown
inline constexpr double kGuideToRedCrown = 2.45;  // far piston: its crown lies this far beyond the yoke's guides

// Yokes: two side bars at y = cylinder +/- kYokeHalfSpan run from the guide blocks near the crank to a cross
// head beyond the cylinder's far end; the far piston's rod joins the cross head.
inline constexpr double kYokeHalfSpan = 1.30;
inline constexpr double kYokeLength = 5.25;       // guide centre to cross head centre
inline constexpr double kBarHalfWidth = 0.11;     // side bar cross-section, along y
inline constexpr double kBarHalfDepth = 0.15;     // side bar cross-section, along z
inline constexpr double kGuideHalf = 0.24;        // guide block half size
inline constexpr double kCrossHeadHalfLength = 0.16;
inline constexpr double kCrossHeadHalfDepth = 0.26;
inline constexpr double kPistonRodRadius = 0.16;

}  // namespace zolvek::frames::scene
