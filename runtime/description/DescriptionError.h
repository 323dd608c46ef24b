// The one error of the window-description format, for reading and writing alike.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zolvek::description {

// A description (or a model of one) that breaks a rule: the offset of the byte at fault (in the bytes
// read, or in the bytes being written), the rule, what it expects there and what stands there.
// what() is "offset N: RULE: expected EXPECTED, got GOT".
class DescriptionError : public std::runtime_error {
 public:
  DescriptionError(std::size_t offset, std::string rule, std::string expected, std::string got);

  std::size_t offset() const { return offset_; }
  const std::string& rule() const { return rule_; }
  const std::string& expected() const { return expected_; }
  const std::string& got() const { return got_; }

 private:
  std::size_t offset_;
  std::string rule_, expected_, got_;
};

// How a value reads in an error: numbers in decimal, Hex{b} as two hex digits, HexBytes as hex
// digit pairs apart, AtMost{n} as "at most n".
struct Hex {
  std::uint8_t byte;
};
struct HexBytes {
  std::span<const std::uint8_t> bytes;
};
struct AtMost {
  std::size_t n;
};
struct AtLeast {
  std::size_t n;
};
std::string reportText(Hex v);
std::string reportText(HexBytes v);
inline std::string reportText(AtMost v) { return "at most " + std::to_string(v.n); }
inline std::string reportText(AtLeast v) { return "at least " + std::to_string(v.n); }
inline std::string reportText(std::string_view v) { return std::string(v); }
inline std::string reportText(std::integral auto v) { return std::to_string(v); }

// Unless `ok`, throws DescriptionError(at, rule, expected, got); expected and got become text only then.
template <typename Expected, typename Got>
void expect(bool ok, std::size_t at, std::string_view rule, const Expected& expected, const Got& got) {
  if (!ok) [[unlikely]] {
    throw DescriptionError(at, std::string(rule), reportText(expected), reportText(got));
  }
}

}  // namespace zolvek::description
