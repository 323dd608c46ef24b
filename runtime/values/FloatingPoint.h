// Single-precision products checked against the floating-point status, as the pointer handler
// computes the wait count from the pointer position.
#pragma once

namespace zolvek::values {

// x * factor * y, computed in double and rounded once to single (to nearest, ties to even).
// Exact before the rounding when factor has at most 5 significant bits (30 has 4): two singles
// and such a factor need at most 53. The floating-point status is checked around the computation:
// invalid operation (inf * 0, a signalling NaN) and overflow (a result beyond the single range)
// raise Overflow, division by zero raises Division by zero; inexact and underflow are not looked
// at. Infinite and quiet-NaN operands raise no flag and pass through. The status flags set before
// the call are restored, whatever happens.
float singleProduct(float x, float factor, float y);

}  // namespace zolvek::values
