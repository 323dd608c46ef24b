// The 24 frames that the build renders: their JPEG layout, their content (a steady turn with no jump from
// the last frame to the first, the mechanism inside the part of the frame that the viewer shows, the
// crankshaft's flange up in frame 0 and down in frame 12), and that rendering gives the same bytes for any
// number of threads. ZOLVEK_FRAMES_DIR is the folder the build wrote them to.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/frames/Camera.h"
#include "tools/frames/JpegWriter.h"
#include "tools/frames/Renderer.h"
#include "tools/frames/Scene.h"
#include "tests/jpeg_layout.h"

namespace zolvek::frames {
namespace {

constexpr int kFrames = scene::kFrameCount;
constexpr int kW = scene::kWidth, kH = scene::kHeight;

std::string framePath(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "frame%02d.jpg", i);
  return std::string(ZOLVEK_FRAMES_DIR) + "/" + name;
}

class Frames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tjhandle tj = tjInitDecompress();
    ASSERT_NE(tj, nullptr);
    for (int i = 0; i < kFrames; ++i) {
      std::ifstream in(framePath(i), std::ios::binary | std::ios::ate);
      ASSERT_TRUE(in) << "missing " << framePath(i);
      files_[i].resize(static_cast<std::size_t>(in.tellg()));
      in.seekg(0);
      ASSERT_TRUE(in.read(reinterpret_cast<char*>(files_[i].data()), static_cast<std::streamsize>(files_[i].size())))
          << framePath(i);
      int width = 0, height = 0, sub = 0, space = 0;
      ASSERT_EQ(tjDecompressHeader3(tj, files_[i].data(), files_[i].size(), &width, &height, &sub, &space), 0)
          << framePath(i) << ": " << tjGetErrorStr2(tj);
      ASSERT_EQ(width, kW) << framePath(i);
      ASSERT_EQ(height, kH) << framePath(i);
      pixels_[i].resize(static_cast<std::size_t>(kW) * kH * 3);
      ASSERT_EQ(tjDecompress2(tj, files_[i].data(), files_[i].size(), pixels_[i].data(), kW, 0, kH, TJPF_RGB,
                              TJFLAG_ACCURATEDCT),
                0)
          << framePath(i) << ": " << tjGetErrorStr2(tj);
    }
    tjDestroy(tj);
  }

  // Mean absolute difference of two decoded frames, per colour byte.
  static double difference(int a, int b) {
    const std::vector<std::uint8_t>& pa = pixels_[a % kFrames];
    const std::vector<std::uint8_t>& pb = pixels_[b % kFrames];
    long total = 0;
    for (std::size_t i = 0; i < pa.size(); ++i) total += std::abs(int{pa[i]} - int{pb[i]});
    return static_cast<double>(total) / static_cast<double>(pa.size());
  }

  static const std::uint8_t* pixel(int frame, int x, int y) {
    return &pixels_[frame][(static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 3];
  }

  static inline std::vector<std::uint8_t> files_[kFrames];
  static inline std::vector<std::uint8_t> pixels_[kFrames];  // RGB, rows from the top
};

TEST_F(Frames, EveryFrameHasTheSegmentLayout) {
  for (int i = 0; i < kFrames; ++i) test::expectFrameLayout(files_[i], kW, kH, framePath(i));
}

TEST_F(Frames, TurnSteadilyAndCloseTheCycle) {
  // Every step turns the mechanism by the same angle. How much the picture changes also depends on how the
  // mechanism faces the camera (least while its plane is seen edge-on), so the change per step varies
  // smoothly round the cycle, by a factor of about 2 in all (measured 2.04), and each step changes about as
  // much as the mean of its two neighbours (measured 0.77 to 1.13 of it), the step from frame 23 to frame 0
  // included. Frames out of order, a repeated frame or a frame from elsewhere in the turn break the second
  // rule. (The change saturates at 15 degrees a step, so it cannot tell a slightly wrong step size: the
  // scene's constants rule that out.)
  double step[kFrames];
  for (int i = 0; i < kFrames; ++i) step[i] = difference(i, i + 1);
  const auto [least, most] = std::minmax_element(std::begin(step), std::end(step));
  EXPECT_GT(*least, 5.0) << "step " << least - step << " hardly changes the picture";
  EXPECT_LT(*most / *least, 2.3) << "step " << most - step << " changes " << *most << ", step " << least - step
                                 << " only " << *least;
  for (int i = 0; i < kFrames; ++i) {
    const double neighbours = (step[(i + kFrames - 1) % kFrames] + step[(i + 1) % kFrames]) / 2.0;
    const double ratio = step[i] / neighbours;
    EXPECT_TRUE(ratio > 0.7 && ratio < 1.25)
        << "step " << i << " -> " << (i + 1) % kFrames << " changes " << step[i] << ", its neighbours " << neighbours;
  }
}

TEST_F(Frames, AllDifferAndFurtherApartDifferMore) {
  for (int i = 0; i < kFrames; ++i) {
    // Two steps change the picture more than either of them.
    EXPECT_GT(difference(i, i + 2), std::max(difference(i, i + 1), difference(i + 1, i + 2)))
        << "frames " << i << " and " << (i + 2) % kFrames;
    // No two frames alike; the closest pair, measured 7, is two views half a turn apart.
    for (int j = i + 1; j < kFrames; ++j) EXPECT_GT(difference(i, j), 4.0) << "frames " << i << " and " << j;
  }
}

TEST_F(Frames, MechanismStaysInTheShownArea) {
  // The viewer shows the top-left 1014 x 741 pixels; the mechanism keeps a margin inside them.
  constexpr int kLeft = 36, kTop = 36, kRight = 984, kBottom = 704;
  for (int i = 0; i < kFrames; ++i) {
    int outside = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        if (x >= kLeft && x < kRight && y >= kTop && y < kBottom) continue;
        const std::uint8_t* p = pixel(i, x, y);
        if (std::min({p[0], p[1], p[2]}) < 235) ++outside;
      }
    EXPECT_EQ(outside, 0) << "frame " << i << ": pixels drawn outside the margin";
  }
}

TEST_F(Frames, FlangeUpInFrameZeroAndDownInFrameTwelve) {
  // The centre of the flange's outer face, and the crankshaft's plain end, in the mechanism's own frame.
  const Vec3 flange{0, scene::kShaftHighEnd + scene::kFlangeThickness, 0};
  const Vec3 plainEnd{0, scene::kShaftLowEnd, 0};
  struct Case {
    int frame;
    bool flangeUp;
  };
  for (const Case c : {Case{0, true}, Case{12, false}}) {
    const Camera camera(c.frame);
    const Vec3 f = camera.project(flange), p = camera.project(plainEnd);
    EXPECT_EQ(f.y < p.y, c.flangeUp) << "frame " << c.frame << ": flange at y " << f.y << ", plain end at " << p.y;
    EXPECT_GT(std::abs(f.y - p.y), 400.0) << "frame " << c.frame << ": the crankshaft should stand upright";
    EXPECT_LT(std::abs(f.x - p.x), 120.0) << "frame " << c.frame << ": the crankshaft should stand upright";
    // The picture shows the flange there: crankshaft yellow, lit or in shade.
    const std::uint8_t* px = pixel(c.frame, static_cast<int>(f.x), static_cast<int>(f.y));
    EXPECT_TRUE(px[0] > 110 && px[1] > 80 && px[2] < 60)
        << "frame " << c.frame << ": colour " << int{px[0]} << "," << int{px[1]} << "," << int{px[2]};
  }
}

TEST_F(Frames, RenderingGivesTheBuiltBytesForAnyThreadCount) {
  const Renderer renderer;
  for (const unsigned threads : {1u, 5u}) {
    const RgbImage image = renderer.render(7, threads);
    EXPECT_EQ(JpegWriter::encode(image.pixels, image.width, image.height), files_[7]) << threads << " threads";
  }
}

}  // namespace
}  // namespace zolvek::frames
