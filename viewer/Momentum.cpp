#include "viewer/Momentum.h"

#include "runtime/values/CountedLoop.h"
#include "runtime/values/FloatingPoint.h"
#include "runtime/values/RuntimeError.h"

namespace zolvek::viewer {

using values::chr;
using values::ErrorNumber;
using values::forInit;
using values::forNext;
using values::i2;
using values::i4;
using values::r4;
using values::text;
using values::toLong;

void Momentum::Form_Activate() {
  // Loading: frame 0 is shown at once; the window takes input while the rest are copied.
  frames[0] = platform_.imagePicture(1);
  if (!platform_.showPicture(frames[0])) values::raise(ErrorNumber::AutomationError);
  for (int K = 2; K <= 24; ++K) {
    frames[static_cast<std::size_t>(K - 1)] = platform_.imagePicture(K);
    platform_.doEvents();
  }

  // State set-up, over whatever the handlers left during the loading.
  n = i2(1);
  k = i4(1000000);
  hl = i2(0);
  v1 = i2(23);
  v2 = i2(24);

  for (;;) {
    if (n == i2(-1)) {
      l = (l + v1) % v2;
      mm = i2(0);
      m = i2(1);
      n = i2(1);
    }
    if (n == i2(3)) {
      l = (l + i2(1)) % v2;
      m = i2(0);
      mm = i2(1);
      n = i2(1);
    }
    if (n == i2(-2)) {
      l = (l + v1 + m + mm) % v2;
      mm = i2(0);
      m = i2(0);
      n = i2(0);
    }
    if (n == i2(2)) {
      l = (l + i2(1) - m - mm) % v2;
      mm = i2(0);
      m = i2(0);
      n = i2(0);
    }
    if ((n != i2(0)) & (m == i2(0))) l = (l + n) % v2;
    if (m == i2(1)) l = (l + v1) % v2;

    const std::int32_t index = toLong(l + hl * v2);
    if (index < 0 || index > 23) values::raise(ErrorNumber::SubscriptOutOfRange);
    if (!platform_.showPicture(frames[static_cast<std::size_t>(index)])) {
      values::raise(ErrorNumber::AutomationError);
    }
    delay();
  }
}

values::Value Momentum::delay() {
  // A busy count: the system's only time base. Each iteration costs the same, at the pace the host
  // set for this machine, and the count cannot be folded away.
  Value i;
  values::ForLoop loop;
  for (bool more = forInit(i, loop, i2(0), k, i2(1)); more; more = forNext(i, loop)) {
  }
  platform_.doEvents();
  return i;
}

void Momentum::endProgram() {
  if (!platform_.hideWindow()) values::raise(ErrorNumber::AutomationError);
  platform_.end();
}

void Momentum::Picture1_KeyPress(std::int16_t& KeyAscii) {
  if (KeyAscii == 27) endProgram();
  if (chr(KeyAscii) == text(u"-")) n = i2(-1);
  if ((chr(KeyAscii) == text(u"+")) | (chr(KeyAscii) == text(u","))) n = i2(3);
  if (chr(KeyAscii) == text(u"/")) n = i2(-2);
  if ((chr(KeyAscii) == text(u"*")) | (chr(KeyAscii) == text(u".")) | (chr(KeyAscii) == text(u" "))) n = i2(2);
}

void Momentum::Picture1_MouseMove(std::int16_t /*Button*/, std::int16_t /*Shift*/, float X, float Y) {
  if (nm == i2(0)) k = r4(values::singleProduct(X, 30.0F, Y));
  if (nm != i2(0)) {
    k = i2(10000);
    n = (r4(Y) >= yyy) ? i2(2) : i2(-2);
    yyy = r4(Y);
  }
}

void Momentum::Picture1_Click() {
  if (nm == i2(0)) {
    n1 = n;
    mm1 = mm;
    m1 = m;
  }
  nm = (nm + i2(1)) % i2(2);
  if (nm == i2(0)) {
    n = n1;
    mm = mm1;
    m = m1;
  }
}

void Momentum::Picture1_DblClick() { endProgram(); }

}  // namespace zolvek::viewer
