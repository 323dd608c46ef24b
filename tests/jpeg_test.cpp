// JPEG decoding: pixel layout, reuse of a decoder's buffer, and refusal of broken files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/sdl/Jpeg.h"
#include "tests/jpeg_fixture.h"

namespace zolvek::sdl {
namespace {

using test::encodeJpeg;
using test::makeImage;
using test::near;

// Six 16 x 16 blocks, 3 across and 2 down: primaries first so that swapped channels show.
constexpr std::uint32_t kBlocks[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x202020, 0x80C040};

// Block index is row * 3 + column with 16-pixel cells: (40, 20) lies in row 1, column 2 and gets
// kBlocks[5]. Only 0 <= x < 48 and 0 <= y < 32 stay inside the table.
std::uint32_t blockColour(int x, int y) { return kBlocks[(y / 16) * 3 + x / 16]; }

// Zero-padded upper-case hex, at least six digits, so that failure messages show colours as
// RRGGBB.
std::string hex(std::uint32_t v) {
  char s[16];
  std::snprintf(s, sizeof s, "%06X", v);
  return s;
}

TEST(Jpeg, DecodesToXrgbRowsTopToBottom) {
  const auto jpeg = encodeJpeg(makeImage(48, 32, blockColour));
  const PixelImage image = decodeJpeg(jpeg);
  ASSERT_EQ(image.width, 48);
  ASSERT_EQ(image.height, 32);
  // Four bytes per pixel and no row padding: 48 x 32 x 4 = 6144 bytes.
  ASSERT_EQ(image.pixels.size(), 48u * 32u * 4u);
  for (int by = 0; by < 2; ++by) {
    for (int bx = 0; bx < 3; ++bx) {
      // Samples each block's centre, 8 pixels from every edge, where the lossy coding stays within
      // near()'s tolerance.
      const int x = bx * 16 + 8, y = by * 16 + 8;
      const std::uint32_t want = blockColour(x, y);
      EXPECT_TRUE(near(image.rgb(x, y), want)) << "block " << bx << "," << by << ": got " << hex(image.rgb(x, y))
                                               << ", want " << hex(want);
    }
  }
}

TEST(Jpeg, DecoderReusesItsBufferAcrossSizes) {
  JpegDecoder decoder;
  PixelImage image;
  decoder.decode(encodeJpeg(makeImage(64, 48, [](int, int) { return 0x0000FFu; })), image);
  const auto* first = image.pixels.data();
  decoder.decode(encodeJpeg(makeImage(16, 8, [](int, int) { return 0xFF0000u; })), image);
  EXPECT_EQ(image.width, 16);
  EXPECT_EQ(image.height, 8);
  EXPECT_EQ(image.pixels.size(), 16u * 8u * 4u);
  // The second picture needs 16 x 8 x 4 = 512 bytes against the first's 64 x 48 x 4 = 12288, so an
  // unchanged data pointer shows that the buffer was kept rather than allocated again.
  EXPECT_EQ(image.pixels.data(), first) << "a smaller picture should reuse the buffer";
  EXPECT_TRUE(near(image.rgb(15, 7), 0xFF0000)) << hex(image.rgb(15, 7));
  EXPECT_EQ(decoder.size(encodeJpeg(makeImage(40, 24, [](int, int) { return 0u; }))).width, 40);
}

// The offset of the first SOF0 marker's height field.
std::size_t sofDimensions(const std::vector<std::uint8_t>& jpeg) {
  // Starts after the two SOI bytes; the bound keeps i + 8, the last byte withSize writes, inside
  // the file. FF C0, the two-byte length and the precision byte come before the height, hence i +
  // 5.
  for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i + 5;
  }
  throw std::runtime_error("no SOF0 marker");
}

// Takes the file by value and overwrites the SOF0 height and width, each big-endian, leaving every
// other byte as encoded.
std::vector<std::uint8_t> withSize(std::vector<std::uint8_t> jpeg, int width, int height) {
  const std::size_t at = sofDimensions(jpeg);
  jpeg[at] = static_cast<std::uint8_t>(height >> 8);
  jpeg[at + 1] = static_cast<std::uint8_t>(height);
  jpeg[at + 2] = static_cast<std::uint8_t>(width >> 8);
  jpeg[at + 3] = static_cast<std::uint8_t>(width);
  return jpeg;
}

TEST(Jpeg, RefusesBrokenFiles) {
  const auto good = encodeJpeg(makeImage(64, 64, [](int x, int y) { return static_cast<std::uint32_t>(x * 4 + y * 1024); }));
  const std::size_t header = sofDimensions(good) + 20;  // past the frame header, inside the tables
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;  // part of what()
  };
  // One reason per case: empty input, a foreign signature, a bare SOI, a file cut in the tables or
  // in the entropy data, and SOF0 sizes patched past the limit. The text 16385 x 64 for
  // kJpegMaxSide + 1 assumes the limit is 16384.
  const Case cases[] = {
      {"empty", {}, "no data"},
      {"PNG signature", {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}, "no start-of-image marker"},
      {"start marker only", {0xFF, 0xD8}, "0 x 0 pixels"},
      {"cut inside the header", {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(header)}, "bad header"},
      {"cut inside the data", {good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() * 2 / 3)},
       "corrupt data"},
      {"wider than the limit", withSize(good, kJpegMaxSide + 1, 64), "16385 x 64 pixels"},
      {"taller than the limit", withSize(good, 64, 20000), "64 x 20000 pixels"},
  };
  // Only JpegError is caught, so any other exception fails the test; rfind at position 0 returns 0
  // exactly when what() starts with the prefix.
  for (const Case& c : cases) {
    try {
      decodeJpeg(c.bytes);
      ADD_FAILURE() << c.name << ": decoded";
    } catch (const JpegError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind("JPEG: ", 0), 0u) << c.name << ": " << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << c.name << ": " << what << " lacks \"" << c.reason << '"';
    }
  }
}

}  // namespace
}  // namespace zolvek::sdl
