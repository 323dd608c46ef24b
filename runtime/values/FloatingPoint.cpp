#include "runtime/values/FloatingPoint.h"

#include <cfenv>

#include "runtime/values/RuntimeError.h"

namespace zolvek::values {

float singleProduct(float x, float factor, float y) {
  // g++ ignores FENV_ACCESS and may move arithmetic across the status calls: the operands are read
  // from volatile storage after the flags are cleared, and each result is written to volatile
  // storage before they are tested, which pins the arithmetic between the two calls.
  volatile float vx = x;
  volatile float vfactor = factor;
  volatile float vy = y;

  std::fexcept_t before;
  std::fegetexceptflag(&before, FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);

  volatile double scaled = static_cast<double>(vx) * static_cast<double>(vfactor);
  volatile double exact = scaled * static_cast<double>(vy);
  volatile float rounded = static_cast<float>(exact);

  const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  std::fesetexceptflag(&before, FE_ALL_EXCEPT);

  if ((raised & (FE_INVALID | FE_OVERFLOW)) != 0) raise(ErrorNumber::Overflow);
  if ((raised & FE_DIVBYZERO) != 0) raise(ErrorNumber::DivisionByZero);
  return rounded;
}

}  // namespace zolvek::values
