// Decoding a set of pictures on worker threads: every picture once, failures named by their picture.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/sdl/FrameDecoder.h"
#include "tests/jpeg_fixture.h"

namespace zolvek::sdl {
namespace {

using test::encodeJpeg;
using test::makeImage;
using test::near;

// Picture i is 32 x 16 and filled with a colour of its own.
std::uint32_t colourOf(std::size_t i) { return static_cast<std::uint32_t>(0x101010 * (i % 15) + 0x0F); }

std::vector<std::vector<std::uint8_t>> pictures(std::size_t count) {
  std::vector<std::vector<std::uint8_t>> jpegs;
  for (std::size_t i = 0; i < count; ++i) {
    jpegs.push_back(encodeJpeg(makeImage(32, 16, [i](int, int) { return colourOf(i); })));
  }
  return jpegs;
}

std::vector<std::span<const std::uint8_t>> spans(const std::vector<std::vector<std::uint8_t>>& jpegs) {
  return {jpegs.begin(), jpegs.end()};
}

TEST(FrameDecoder, HandsOutEveryPictureOnce) {
  const auto jpegs = pictures(24);
  for (const unsigned workers : {1u, 3u, 8u, 40u}) {
    FrameDecoder decoder(spans(jpegs), workers);
    std::vector<int> seen(jpegs.size(), 0);
    while (auto frame = decoder.next()) {
      ASSERT_LT(frame->index, jpegs.size()) << workers << " workers";
      ++seen[frame->index];
      EXPECT_EQ(frame->image.width, 32) << workers << " workers: picture " << frame->index;
      EXPECT_TRUE(near(frame->image.rgb(5, 5), colourOf(frame->index)))
          << workers << " workers: picture " << frame->index;
    }
    for (std::size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i], 1) << workers << " workers: picture " << i;
    }
    EXPECT_FALSE(decoder.next().has_value()) << workers << " workers: a picture after the last";
    EXPECT_EQ(decoder.decodedCount(), jpegs.size()) << workers << " workers";
  }
}

TEST(FrameDecoder, NamesThePictureThatFails) {
  auto jpegs = pictures(12);
  jpegs[7].resize(jpegs[7].size() / 2);
  FrameDecoder decoder(spans(jpegs), 4);
  try {
    while (decoder.next()) {
    }
    FAIL() << "no failure reported";
  } catch (const FrameDecodeError& e) {
    EXPECT_EQ(e.index(), 7u);
    EXPECT_NE(std::string(e.what()).find("JPEG: "), std::string::npos) << e.what();
  }
}

// Abandoned after its first picture, with 199 left: the workers end after the pictures they are on
// and start no other. Each picture takes a few milliseconds to decode, so that the few the workers
// may take while the first one is handed out stay far below all of them.
TEST(FrameDecoder, StopsWhenAbandoned) {
  const auto large = encodeJpeg(makeImage(1024, 768, [](int x, int y) { return static_cast<std::uint32_t>(x * 7 + y * 1031); }));
  const std::vector<std::span<const std::uint8_t>> jpegs(200, large);
  FrameDecoder decoder(jpegs, 2);
  ASSERT_TRUE(decoder.next().has_value());
  decoder.abandon();
  const std::size_t decoded = decoder.decodedCount();
  EXPECT_GE(decoded, 1u);
  EXPECT_LE(decoded, jpegs.size() / 4) << decoded << " of " << jpegs.size() << " pictures decoded after abandon()";
  EXPECT_FALSE(decoder.next().has_value()) << "a picture handed out after abandon()";
  EXPECT_EQ(decoder.decodedCount(), decoded) << "pictures decoded after the workers ended";
}

}  // namespace
}  // namespace zolvek::sdl
