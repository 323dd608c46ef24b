// Baseline JPEG encoding of the frames with libjpeg: SOI; APP0 JFIF 1.01, 100 x 100 dots per inch, no
// thumbnail; DQT 0 and DQT 1 (the standard example tables scaled to quality 95); SOF0 with Y at 2x2 sampling
// on table 0 and Cb, Cr at 1x1 on table 1; DHT DC0, AC0, DC1, AC1 (the standard typical tables); one SOS for
// all components; entropy-coded data; EOI. Nothing else: no restart interval, no comment, no other APPn.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace zolvek::frames {

class JpegError : public std::runtime_error {
 public:
  explicit JpegError(const std::string& reason) : std::runtime_error("JPEG encoding failed: " + reason) {}
};

class JpegWriter {
 public:
  static constexpr int kQuality = 95;
  static constexpr std::uint16_t kDensity = 100;  // dots per inch, both directions

  // Encodes width x height RGB pixels (3 bytes each, rows from the top); rgb.size() == width * height * 3.
  // Throws JpegError with libjpeg's reason when the picture cannot be encoded.
  static std::vector<std::uint8_t> encode(std::span<const std::uint8_t> rgb, int width, int height);
};

}  // namespace zolvek::frames
