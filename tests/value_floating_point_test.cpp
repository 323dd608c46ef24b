// The checked single-precision product that turns a pointer position into a wait count.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "runtime/values/FloatingPoint.h"
#include "runtime/values/RuntimeError.h"

namespace zolvek::values {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct ProductCase {
  const char* name;
  float x;
  float y;
  std::optional<float> expected;  // nullopt: Overflow
};

std::string describeProduct(const ProductCase& c) {
  return std::string(c.name) + " (" + std::to_string(c.x) + " * 30 * " + std::to_string(c.y) + ")";
}

// Each case either returns the single nearest the exact product x * 30 * y, or raises Overflow.
// Overflow comes for a result beyond the single range or an invalid operation such as infinity
// times 0. Underflow and infinite operands raise nothing.
TEST(SingleProduct, RoundsTheExactProductOnce) {
  const float farX = 14.882831573486328f;
  const float farY = 29.84375f;
  // A product where rounding after x * 30 as well gives the neighbouring single (0x1.dc2e7ap+3).
  const float twiceRoundedX = 0x1.10624ep-6f;
  const float twiceRoundedY = 0x1.dd6p+4f;
  const std::vector<ProductCase> cases = {
      {"X 10, Y 20", 10.0f, 20.0f, 6000.0f},
      {"X 7.5, Y 15", 7.5f, 15.0f, 3375.0f},
      {"X -1, Y 10", -1.0f, 10.0f, -300.0f},
      {"X -1, Y -1", -1.0f, -1.0f, 30.0f},
      {"X 0 on the left edge", 0.0f, 17.25f, 0.0f},
      {"far corner", farX, farY, static_cast<float>(static_cast<double>(farX) * 30.0 * static_cast<double>(farY))},
      {"rounded once, not twice", twiceRoundedX, twiceRoundedY, 0x1.dc2e7cp+3f},
      {"underflow is ignored", 1e-30f, 1e-30f, static_cast<float>(1e-30 * 30.0 * 1e-30)},
      {"infinite operand raises no flag", kInfinity, 2.0f, kInfinity},
      {"product beyond the single range", 3e38f, 1.0f, std::nullopt},
      {"negative product beyond the single range", -1e20f, 1e20f, std::nullopt},
      {"infinity times 0 is invalid", kInfinity, 0.0f, std::nullopt},
  };
  // A value where Overflow was expected ends the case through ASSERT. An error where a value was
  // expected fails the first check in the catch.
  for (const ProductCase& c : cases) {
    try {
      const float k = singleProduct(c.x, 30.0f, c.y);
      ASSERT_TRUE(c.expected.has_value()) << describeProduct(c) << ": gave " << k << ", expected Overflow";
      EXPECT_EQ(k, *c.expected) << describeProduct(c);
    } catch (const RuntimeError& e) {
      EXPECT_FALSE(c.expected.has_value()) << describeProduct(c) << ": raised " << static_cast<int>(e.number());
      EXPECT_EQ(e.number(), ErrorNumber::Overflow) << describeProduct(c);
    }
  }
  // EXPECT_FLOAT_EQ allows four units in the last place, so this pins the far corner near
  // 13324.785 without an exact constant.
  EXPECT_FLOAT_EQ(singleProduct(farX, 30.0f, farY), 13324.785f);
}

// The far corner's count is a Single, fraction included.
TEST(SingleProduct, FarCornerValue) {
  // The bounds check that the fraction survives: the value lies strictly between 13324 and 13325.
  const float k = singleProduct(14.882831573486328f, 30.0f, 29.84375f);
  EXPECT_GT(k, 13324.0f);
  EXPECT_LT(k, 13325.0f);
  EXPECT_EQ(std::floor(k), 13324.0f);
}

// Flags raised before the call neither cause an error nor are lost; flags raised inside are not kept.
TEST(SingleProduct, LeavesTheStatusAsItFoundIt) {
  std::feclearexcept(FE_ALL_EXCEPT);
  // FE_OVERFLOW set before the call must not make a valid product raise, and both flags must still
  // be set afterwards.
  std::feraiseexcept(FE_OVERFLOW | FE_INEXACT);
  EXPECT_EQ(singleProduct(10.0f, 30.0f, 20.0f), 6000.0f);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_OVERFLOW | FE_INEXACT);

  std::feclearexcept(FE_ALL_EXCEPT);
  // Even when the call raises, the overflow flag it set inside is gone afterwards.
  EXPECT_THROW(singleProduct(3e38f, 30.0f, 1.0f), RuntimeError);
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);

  // Rounding this product to single is inexact, so FE_INEXACT is raised inside the call, and the
  // next check needs it cleared again.
  EXPECT_EQ(singleProduct(0.1f, 30.0f, 0.1f), static_cast<float>(static_cast<double>(0.1f) * 30.0 * static_cast<double>(0.1f)));
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0) << "inexact kept";
}

}  // namespace
}  // namespace zolvek::values
