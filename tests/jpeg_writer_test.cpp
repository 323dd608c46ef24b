// The frame JPEG encoder: the exact segment layout, a decode round trip, and the errors it reports.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/frames/JpegWriter.h"
#include "tests/jpeg_layout.h"

namespace zolvek::frames {
namespace {

// A picture with smooth gradients and one hard edge, so that every block has something to code.
std::vector<std::uint8_t> testPicture(int width, int height) {
  // Packed RGB, rows from the top: red rises with x, green with y, and blue jumps from 40 to 220
  // at column width / 2. For width 37, red at x = 36 is 36 * 255 / 37 = 248 and the edge falls at
  // x = 18; a one-pixel picture is 0, 0, 220.
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      rgb.push_back(static_cast<std::uint8_t>(x * 255 / width));
      rgb.push_back(static_cast<std::uint8_t>(y * 255 / height));
      rgb.push_back(x < width / 2 ? 40 : 220);
    }
  return rgb;
}

struct SizeCase {
  const char* name;
  int width, height;
};

// The sizes cover one pixel, 16 x 16 MCUs exactly filled (2x2 luma sampling makes the MCU 16 x
// 16), MCUs cut at the right and bottom edges, and the frames' own 1024 x 768.
class JpegWriterLayout : public ::testing::TestWithParam<SizeCase> {};

TEST_P(JpegWriterLayout, WritesExactlyTheFrameSegments) {
  const SizeCase& c = GetParam();
  const std::vector<std::uint8_t> jpeg = JpegWriter::encode(testPicture(c.width, c.height), c.width, c.height);
  test::expectFrameLayout(jpeg, c.width, c.height, c.name);
}

INSTANTIATE_TEST_SUITE_P(Sizes, JpegWriterLayout,
                         ::testing::Values(SizeCase{"one pixel", 1, 1},
                                           SizeCase{"whole MCUs", 32, 16},
                                           SizeCase{"partial MCUs", 37, 21},
                                           SizeCase{"frame size", 1024, 768}),
                         [](const ::testing::TestParamInfo<SizeCase>& p) {
                           // Test names may not hold spaces, so each becomes an underscore: "one
                           // pixel" turns into one_pixel.
                           std::string name = p.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

TEST(JpegWriter, DecodesBackToThePicture) {
  constexpr int kW = 64, kH = 48;
  const std::vector<std::uint8_t> rgb = testPicture(kW, kH);
  const std::vector<std::uint8_t> jpeg = JpegWriter::encode(rgb, kW, kH);

  tjhandle tj = tjInitDecompress();
  ASSERT_NE(tj, nullptr);
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  ASSERT_EQ(tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colourspace), 0)
      << tjGetErrorStr2(tj);
  EXPECT_EQ(width, kW);
  EXPECT_EQ(height, kH);
  // 4:2:0 is what the SOF0 layout gives: Y sampled 2x2, Cb and Cr 1x1.
  EXPECT_EQ(subsampling, TJSAMP_420);
  std::vector<std::uint8_t> decoded(rgb.size());
  ASSERT_EQ(tjDecompress2(tj, jpeg.data(), jpeg.size(), decoded.data(), kW, 0, kH, TJPF_RGB, TJFLAG_ACCURATEDCT), 0)
      << tjGetErrorStr2(tj);
  tjDestroy(tj);

  // Sums the absolute difference of every colour byte for the mean and keeps the largest for the
  // worst case.
  long total = 0;
  int worst = 0;
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    const int d = std::abs(int{rgb[i]} - int{decoded[i]});
    total += d;
    worst = std::max(worst, d);
  }
  // Quality 95 keeps the picture close; chroma at half resolution blurs the hard edge a little.
  EXPECT_LT(static_cast<double>(total) / static_cast<double>(rgb.size()), 2.0);
  EXPECT_LT(worst, 80);
}

TEST(JpegWriter, SamePictureSameBytes) {
  const std::vector<std::uint8_t> rgb = testPicture(40, 30);
  // Encoding must be deterministic: the frames test compares a fresh render's bytes with the built
  // file.
  EXPECT_EQ(JpegWriter::encode(rgb, 40, 30), JpegWriter::encode(rgb, 40, 30));
}

struct ErrorCase {
  const char* name;
  int width, height;
  // Length of the buffer handed to encode, every byte 128.
  std::size_t bytes;
  const char* reason;  // part of the error message
};

TEST(JpegWriter, RejectsWhatItCannotEncode) {
  // 191 and 195 are 8 x 8 x 3 = 192 less one and plus three. The 70000-pixel case gets a buffer of
  // the right length, so the size checks pass and the error has to come from libjpeg.
  const ErrorCase cases[] = {
      {"zero width", 0, 8, 0, "empty picture"},
      {"negative height", 8, -1, 0, "empty picture"},
      {"too few bytes", 8, 8, 8 * 8 * 3 - 1, "expected 8 x 8 x 3 bytes, got 191"},
      {"too many bytes", 8, 8, 8 * 8 * 3 + 3, "expected 8 x 8 x 3 bytes, got 195"},
      // Reported by libjpeg itself, through its error handler.
      {"wider than JPEG allows", 70000, 1, 70000 * 3, "Maximum supported image dimension is 65500 pixels"},
  };
  for (const ErrorCase& c : cases) {
    const std::vector<std::uint8_t> rgb(c.bytes, 128);
    try {
      (void)JpegWriter::encode(rgb, c.width, c.height);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const JpegError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

}  // namespace
}  // namespace zolvek::frames
