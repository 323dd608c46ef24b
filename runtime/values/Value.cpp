#include "runtime/values/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "runtime/values/RuntimeError.h"

namespace zolvek::values {

namespace {

constexpr std::int64_t kIntegerMin = std::numeric_limits<std::int16_t>::min();
constexpr std::int64_t kIntegerMax = std::numeric_limits<std::int16_t>::max();
constexpr std::int64_t kLongMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kLongMax = std::numeric_limits<std::int32_t>::max();

// The kind in which an operation on numbers is carried out: the wider of its operands' ranks.
enum class Rank : std::uint8_t { Integer, Long, Single, Double };

// A value read as a number. whole is exact for the Integer and Long ranks; real is exact for all.
struct Number {
  Rank rank;
  std::int64_t whole;
  double real;
};

Number numberOf(const Value& v) {
  switch (v.kind()) {
    case Kind::Empty:
      return {Rank::Integer, 0, 0.0};
    case Kind::Integer:
      return {Rank::Integer, v.asInteger(), static_cast<double>(v.asInteger())};
    case Kind::Long:
      return {Rank::Long, v.asLong(), static_cast<double>(v.asLong())};
    case Kind::Single:
      return {Rank::Single, 0, static_cast<double>(v.asSingle())};
    case Kind::Double:
      return {Rank::Double, 0, v.asDouble()};
    case Kind::Boolean:
      return v.asBoolean() ? Number{Rank::Integer, -1, -1.0} : Number{Rank::Integer, 0, 0.0};
    case Kind::Text:
      break;
  }
  raise(ErrorNumber::TypeMismatch);
}

Rank wider(Rank a, Rank b) { return a > b ? a : b; }

// Half to even, independent of the current rounding mode; NaN stays NaN.
double roundHalfEven(double x) {
  const double down = std::floor(x);
  const double diff = x - down;  // exact for every double of magnitude below 2^52
  if (diff > 0.5) return down + 1.0;
  if (diff < 0.5) return down;
  return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

// The number as a whole number in the Long range: Singles and Doubles rounded half to even.
std::int64_t wholeOf(const Number& n) {
  if (n.rank < Rank::Single) return n.whole;
  const double r = roundHalfEven(n.real);
  // The negated test also catches NaN.
  if (!(r >= static_cast<double>(kLongMin) && r <= static_cast<double>(kLongMax))) {
    raise(ErrorNumber::Overflow);
  }
  return static_cast<std::int64_t>(r);
}

// A whole result in the kind of its rank: an Integer that does not fit widens to a Long.
Value wholeResult(Rank rank, std::int64_t r) {
  if (rank == Rank::Integer && r >= kIntegerMin && r <= kIntegerMax) {
    return Value::integer(static_cast<std::int16_t>(r));
  }
  if (r < kLongMin || r > kLongMax) raise(ErrorNumber::Overflow);
  return Value::longInt(static_cast<std::int32_t>(r));
}

Value realResult(Rank rank, double r) {
  if (rank == Rank::Double) {
    if (!std::isfinite(r)) raise(ErrorNumber::Overflow);
    return Value::real(r);
  }
  const float f = static_cast<float>(r);
  if (!std::isfinite(f)) raise(ErrorNumber::Overflow);
  return Value::single(f);
}

enum class Op : std::uint8_t { Add, Sub, Mul };

template <typename T>
T apply(Op op, T a, T b) {
  switch (op) {
    case Op::Add:
      return a + b;
    case Op::Sub:
      return a - b;
    case Op::Mul:
      return a * b;
  }
  return a;
}

Value arithmetic(Op op, const Value& left, const Value& right) {
  const Number a = numberOf(left);
  const Number b = numberOf(right);
  const Rank rank = wider(a.rank, b.rank);
  if (rank >= Rank::Single) return realResult(rank, apply(op, a.real, b.real));
  // |operands| <= 2^31, so sums and products fit in 64 bits.
  return wholeResult(rank, apply(op, a.whole, b.whole));
}

// -1, 0, 1 as left is below, equal to, above right; 2 when they are unordered (a NaN).
int compare(const Value& left, const Value& right) {
  const bool leftText = left.kind() == Kind::Text;
  const bool rightText = right.kind() == Kind::Text;
  if (leftText || rightText) {
    if (leftText && rightText) {
      const int order = left.asText().compare(right.asText());  // by code unit, as unsigned
      return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    if (left.isEmpty()) return right.asText().empty() ? 0 : -1;
    if (right.isEmpty()) return left.asText().empty() ? 0 : 1;
    return leftText ? 1 : -1;  // a number is below a text
  }
  const double a = numberOf(left).real;
  const double b = numberOf(right).real;
  if (a < b) return -1;
  if (a > b) return 1;
  if (a == b) return 0;
  return 2;
}

enum class BitOp : std::uint8_t { And, Or };

Value bitwise(BitOp op, const Value& left, const Value& right) {
  const bool leftLogical = left.kind() == Kind::Boolean || left.isEmpty();
  const bool rightLogical = right.kind() == Kind::Boolean || right.isEmpty();
  if (leftLogical && rightLogical && !(left.isEmpty() && right.isEmpty())) {
    const bool a = !left.isEmpty() && left.asBoolean();
    const bool b = !right.isEmpty() && right.asBoolean();
    return Value::boolean(op == BitOp::And ? (a && b) : (a || b));
  }
  const Number a = numberOf(left);
  const Number b = numberOf(right);
  const std::int64_t x = wholeOf(a);
  const std::int64_t y = wholeOf(b);
  // Bitwise results of two values in a signed range stay in that range.
  return wholeResult(wider(a.rank, b.rank), op == BitOp::And ? (x & y) : (x | y));
}

// " " and the shortest text that reads back as the same number.
template <typename Real>
void appendShortest(std::string& out, Real x) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  out += ' ';
  out.append(buffer, result.ptr);
}

void appendUnit(std::string& out, char16_t unit) {
  if (unit >= 0x20 && unit < 0x7f && unit != u'"' && unit != u'\\') {
    out += static_cast<char>(unit);
    return;
  }
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(unit));
  out += buffer;
}

}  // namespace

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Empty:
      return "Empty";
    case Kind::Integer:
      return "Integer";
    case Kind::Long:
      return "Long";
    case Kind::Single:
      return "Single";
    case Kind::Double:
      return "Double";
    case Kind::Boolean:
      return "Boolean";
    case Kind::Text:
      return "Text";
  }
  return "?";
}

Value::operator bool() const {
  switch (kind()) {
    case Kind::Empty:
      return false;
    case Kind::Integer:
      return asInteger() != 0;
    case Kind::Long:
      return asLong() != 0;
    case Kind::Single:
      return asSingle() != 0.0f;
    case Kind::Double:
      return asDouble() != 0.0;
    case Kind::Boolean:
      return asBoolean();
    case Kind::Text:
      break;
  }
  raise(ErrorNumber::TypeMismatch);
}

std::string Value::describe() const {
  std::string out = kindName(kind());
  switch (kind()) {
    case Kind::Empty:
      break;
    case Kind::Integer:
      out += ' ' + std::to_string(asInteger());
      break;
    case Kind::Long:
      out += ' ' + std::to_string(asLong());
      break;
    case Kind::Single:
      appendShortest(out, asSingle());
      break;
    case Kind::Double:
      appendShortest(out, asDouble());
      break;
    case Kind::Boolean:
      out += asBoolean() ? " True" : " False";
      break;
    case Kind::Text:
      out += " \"";
      for (const char16_t unit : asText()) appendUnit(out, unit);
      out += '"';
      break;
  }
  return out;
}

Value operator+(const Value& left, const Value& right) { return arithmetic(Op::Add, left, right); }
Value operator-(const Value& left, const Value& right) { return arithmetic(Op::Sub, left, right); }
Value operator*(const Value& left, const Value& right) { return arithmetic(Op::Mul, left, right); }

Value operator%(const Value& dividend, const Value& divisor) {
  const Number a = numberOf(dividend);
  const Number b = numberOf(divisor);
  const std::int64_t x = wholeOf(a);
  const std::int64_t y = wholeOf(b);
  if (y == 0) raise(ErrorNumber::DivisionByZero);
  const Rank rank = a.rank == Rank::Integer && b.rank == Rank::Integer ? Rank::Integer : Rank::Long;
  return wholeResult(rank, x % y);  // C++ % keeps the sign of the dividend
}

Value operator==(const Value& left, const Value& right) { return Value::boolean(compare(left, right) == 0); }
Value operator!=(const Value& left, const Value& right) { return Value::boolean(compare(left, right) != 0); }
Value operator>=(const Value& left, const Value& right) {
  const int order = compare(left, right);
  return Value::boolean(order == 0 || order == 1);
}
Value operator&(const Value& left, const Value& right) { return bitwise(BitOp::And, left, right); }
Value operator|(const Value& left, const Value& right) { return bitwise(BitOp::Or, left, right); }

std::int32_t toLong(const Value& v) { return static_cast<std::int32_t>(wholeOf(numberOf(v))); }

double toDouble(const Value& v) { return numberOf(v).real; }

Value chr(std::int32_t code) {
  if (code < -32768 || code > 65535) raise(ErrorNumber::InvalidCall);
  const std::int32_t unit = code < 0 ? code + 65536 : code;
  return Value::text(std::u16string(1, static_cast<char16_t>(unit)));
}

}  // namespace zolvek::values
