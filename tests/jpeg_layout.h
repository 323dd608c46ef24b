// Checks of the segment layout that every frame JPEG has: SOI, APP0 (JFIF 1.01, 100 x 100 dpi, no
// thumbnail), DQT 0 and 1 at quality 95, SOF0 (Y 2x2 on table 0, Cb and Cr 1x1 on table 1), DHT DC0, AC0,
// DC1, AC1 with the standard tables, one SOS, entropy data, EOI as the last two bytes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zolvek::frames::test {

struct Segment {
  std::uint8_t marker = 0;        // the byte after FF
  std::size_t offset = 0;         // of the FF
  std::vector<std::uint8_t> body; // bytes after the 16-bit length field (empty for SOI and EOI)
};

inline std::uint16_t get16be(std::span<const std::uint8_t> b, std::size_t at) {  // at + 2 <= b.size()
  return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}

// Splits a JPEG file into its marker segments, skipping the entropy-coded data after SOS. Stops with an
// error (and returns what it has) on a byte that is not a marker where one must stand, a length that runs
// past the end, or bytes after EOI.
inline std::vector<Segment> splitSegments(std::span<const std::uint8_t> file, std::string& error) {
  std::vector<Segment> segments;
  std::size_t at = 0;
  while (at < file.size()) {
    if (at + 2 > file.size() || file[at] != 0xFF) {
      error = "expected a marker at offset " + std::to_string(at);
      return segments;
    }
    Segment s{file[at + 1], at, {}};
    at += 2;
    if (s.marker == 0xD8 || s.marker == 0xD9) {
      segments.push_back(s);
      if (s.marker == 0xD9) {
        error = at == file.size() ? "" : std::to_string(file.size() - at) + " bytes after EOI";
        return segments;
      }
      continue;
    }
    if (at + 2 > file.size()) {
      error = "segment length past the end at offset " + std::to_string(at);
      return segments;
    }
    const std::size_t length = get16be(file, at);
    if (length < 2 || length > file.size() - at) {
      error = "segment length " + std::to_string(length) + " at offset " + std::to_string(at) + " runs past the end";
      return segments;
    }
    s.body.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 2), file.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
    segments.push_back(s);
    if (s.marker == 0xDA) {
      // Entropy-coded data ends at the first FF that is neither a stuffed FF 00 nor a restart marker.
      while (at + 1 < file.size() &&
             !(file[at] == 0xFF && file[at + 1] != 0x00 && (file[at + 1] < 0xD0 || file[at + 1] > 0xD7)))
        ++at;
      if (at + 1 >= file.size()) {
        error = "entropy-coded data runs to the end";
        return segments;
      }
    }
  }
  error = "no EOI";
  return segments;
}

// The example tables of the JPEG standard (ITU-T T.81, Annex K.1 and K.2), in natural (row) order.
inline constexpr std::array<int, 64> kLuminanceBase = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,  //
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,  //
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,  //
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
inline constexpr std::array<int, 64> kChrominanceBase = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,  //
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,  //
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Natural-order index of the k-th coefficient in zig-zag order, the order in which DQT stores a table.
inline constexpr std::array<int, 64> kZigZag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// DQT body for table `id`: the base table scaled to quality 95 by the IJG rule (scale factor 200 - 2 * 95 =
// 10 percent: floor((base * 10 + 50) / 100), at least 1), in zig-zag order, 8-bit entries.
inline std::vector<std::uint8_t> expectedDqt(int id, const std::array<int, 64>& base) {
  std::vector<std::uint8_t> body{static_cast<std::uint8_t>(id)};
  for (const int natural : kZigZag)
    body.push_back(static_cast<std::uint8_t>(std::max(1, (base[static_cast<std::size_t>(natural)] * 10 + 50) / 100)));
  return body;
}

struct HuffmanCase {
  const char* name;
  std::uint8_t classAndId;                 // Tc << 4 | Th
  std::array<std::uint8_t, 16> counts;     // codes of each length 1..16 (Annex K.3)
  bool ac;
};

inline constexpr HuffmanCase kHuffmanTables[] = {
    {"DC0", 0x00, {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, false},
    {"AC0", 0x10, {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D}, true},
    {"DC1", 0x01, {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, false},
    {"AC1", 0x11, {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77}, true},
};

// Every segment of a frame JPEG of width x height pixels, field by field; `name` labels failures.
inline void expectFrameLayout(std::span<const std::uint8_t> file, int width, int height, const std::string& name) {
  SCOPED_TRACE(name);
  std::string error;
  const std::vector<Segment> segments = splitSegments(file, error);
  ASSERT_EQ(error, "");
  std::vector<std::uint8_t> markers;
  for (const Segment& s : segments) markers.push_back(s.marker);
  const std::vector<std::uint8_t> expectedMarkers = {0xD8, 0xE0, 0xDB, 0xDB, 0xC0, 0xC4,
                                                     0xC4, 0xC4, 0xC4, 0xDA, 0xD9};
  ASSERT_EQ(markers, expectedMarkers);
  EXPECT_EQ(segments.front().offset, 0u);
  EXPECT_EQ(segments.back().offset, file.size() - 2) << "EOI is the last two bytes";

  // APP0: length 16, "JFIF\0", version 1.01, unit 1 (dots per inch), 100 x 100, no thumbnail.
  EXPECT_EQ(get16be(file, segments[1].offset + 2), 16);
  const std::vector<std::uint8_t> app0 = {'J', 'F', 'I', 'F', 0, 1, 1, 1, 0, 100, 0, 100, 0, 0};
  EXPECT_EQ(segments[1].body, app0);

  EXPECT_EQ(segments[2].body, expectedDqt(0, kLuminanceBase)) << "DQT 0";
  EXPECT_EQ(segments[3].body, expectedDqt(1, kChrominanceBase)) << "DQT 1";

  // SOF0: 8-bit, height, width, 3 components: 1 at 2x2 on table 0, 2 and 3 at 1x1 on table 1.
  const auto hi = [](int v) { return static_cast<std::uint8_t>(v >> 8); };
  const auto lo = [](int v) { return static_cast<std::uint8_t>(v & 0xFF); };
  const std::vector<std::uint8_t> sof0 = {8,    hi(height), lo(height), hi(width), lo(width), 3, 1, 0x22, 0,
                                          2,    0x11,       1,          3,         0x11,      1};
  EXPECT_EQ(segments[4].body, sof0);

  for (std::size_t i = 0; i < std::size(kHuffmanTables); ++i) {
    const HuffmanCase& c = kHuffmanTables[i];
    const std::vector<std::uint8_t>& body = segments[5 + i].body;
    ASSERT_GE(body.size(), 17u) << c.name;
    EXPECT_EQ(body[0], c.classAndId) << c.name;
    EXPECT_TRUE(std::equal(c.counts.begin(), c.counts.end(), body.begin() + 1)) << c.name << ": code counts";
    // The typical tables hold every symbol of their class once: DC sizes 0..11; AC end of block (00), run of
    // 16 zeros (F0) and every run 0..15 with size 1..10.
    std::vector<std::uint8_t> symbols;
    if (c.ac) {
      symbols = {0x00, 0xF0};
      for (int run = 0; run < 16; ++run)
        for (int size = 1; size <= 10; ++size) symbols.push_back(static_cast<std::uint8_t>(run << 4 | size));
    } else {
      for (int size = 0; size <= 11; ++size) symbols.push_back(static_cast<std::uint8_t>(size));
    }
    std::vector<std::uint8_t> values(body.begin() + 17, body.end());
    std::sort(values.begin(), values.end());
    std::sort(symbols.begin(), symbols.end());
    EXPECT_EQ(values, symbols) << c.name << ": symbols";
  }

  // SOS: three components (1 on tables 0/0, 2 and 3 on 1/1), spectral 0..63, no successive approximation.
  const std::vector<std::uint8_t> sos = {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
  EXPECT_EQ(segments[9].body, sos);
}

}  // namespace zolvek::frames::test
