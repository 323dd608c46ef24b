/*
 * Builds the message once from the offset, rule, expected and got, and keeps each part for callers
 * to check on their own. Also gives the hex forms that rules use to show bytes: two upper-case
 * digits per byte, with pairs separated by single spaces.
 */
#include "runtime/description/DescriptionError.h"

namespace zolvek::description {

DescriptionError::DescriptionError(std::size_t offset, std::string rule, std::string expected, std::string got)
    : std::runtime_error("offset " + std::to_string(offset) + ": " + rule + ": expected " + expected + ", got " + got),
      offset_(offset),
      rule_(std::move(rule)),
      expected_(std::move(expected)),
      got_(std::move(got)) {}

std::string reportText(Hex v) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  // The high nibble comes first, then the low one, so 0x0D reads "0D".
  return {kDigits[v.byte >> 4], kDigits[v.byte & 0x0F]};
}

std::string reportText(HexBytes v) {
  std::string s;
  for (std::uint8_t b : v.bytes) {
    if (!s.empty()) s += ' ';
    s += reportText(Hex{b});
  }
  return s;
}

}  // namespace zolvek::description
