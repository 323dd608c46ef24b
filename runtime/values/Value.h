// Dynamically typed values: the kinds the window's state fields hold, and the platform's rules of
// arithmetic, comparison and conversion on them. Counting is in CountedLoop.h.
//
// Rules (the window's logic relies on each of them):
//  - An empty value reads as 0 in arithmetic and comparisons ("" against a text).
//  - +, -, * keep the kind of their operands where the result fits: Empty/Integer operands give an
//    Integer (Empty + Empty is the Integer 0), an Integer result that does not fit becomes a Long
//    (32767 + 1 is the Long 32768), a Long operand gives a Long and a Long result that does not fit
//    raises Overflow; a Single operand gives a Single (computed in double, rounded once to Single;
//    a result beyond the Single range, or not a number, raises Overflow); a Double operand gives a
//    Double (beyond its range, or not a number: Overflow).
//    A Boolean operand counts as an Integer (True is -1).
//  - % is the integer remainder (Mod): operands are rounded to whole numbers (half to even), the
//    result takes the sign of the dividend, a zero divisor raises Division by zero; the result is an
//    Integer when both operands are Empty/Boolean/Integer, else a Long (a Single or Double operand
//    included). An operand beyond the Long range raises Overflow.
//  - ==, !=, >= give a Boolean value (True or False). Numbers of any kind compare by value; two texts
//    compare code unit by code unit (>= in lexicographic order of the units); Empty against a text
//    compares "" with it; a number is always below a text.
//  - & and | (And, Or): two Booleans, or a Boolean and an Empty (read as False), give a Boolean;
//    otherwise the operands are whole numbers (as for %) joined bit by bit, and the result is an
//    Integer when both are Empty/Boolean/Integer, else a Long.
//  - explicit operator bool reads a value as a condition: Empty, 0 and False are false, any other
//    number and True are true; a Text of any content raises Type mismatch.
//  - Text never takes part in arithmetic, Mod, And, Or or counting: that raises Type mismatch.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

namespace zolvek::values {

enum class Kind : std::uint8_t { Empty, Integer, Long, Single, Double, Boolean, Text };

const char* kindName(Kind kind);

class Value {
 public:
  Value() = default;  // Empty

  static Value integer(std::int16_t v) { return Value(Store{v}); }
  static Value longInt(std::int32_t v) { return Value(Store{v}); }
  static Value single(float v) { return Value(Store{v}); }
  static Value real(double v) { return Value(Store{v}); }
  static Value boolean(bool v) { return Value(Store{v}); }
  static Value text(std::u16string v) { return Value(Store{std::move(v)}); }

  Kind kind() const { return static_cast<Kind>(store_.index()); }
  bool isEmpty() const { return kind() == Kind::Empty; }

  // Typed access; precondition: kind() is the kind asked for.
  std::int16_t asInteger() const { return std::get<std::int16_t>(store_); }
  std::int32_t asLong() const { return std::get<std::int32_t>(store_); }
  float asSingle() const { return std::get<float>(store_); }
  double asDouble() const { return std::get<double>(store_); }
  bool asBoolean() const { return std::get<bool>(store_); }
  const std::u16string& asText() const { return std::get<std::u16string>(store_); }

  // The value as a condition: Empty, 0 and False are false, other numbers true; Text raises Type mismatch.
  explicit operator bool() const;

  // The number held, of type T (std::int16_t, std::int32_t, float, double, bool), or null when the
  // value holds another kind: lets the counted loop advance its counter in place.
  template <typename T>
  T* numberIf() {
    return std::get_if<T>(&store_);
  }
  template <typename T>
  const T* numberIf() const {
    return std::get_if<T>(&store_);
  }

  // Same kind and same value (not the platform's = operator, which is operator== below).
  bool identical(const Value& other) const { return store_ == other.store_; }

  // Readable form for test messages: "Integer 5", "Empty", "Single 2.5", "Text \"-\"".
  std::string describe() const;

 private:
  // One alternative per Kind, in the order of Kind.
  using Store = std::variant<std::monostate, std::int16_t, std::int32_t, float, double, bool, std::u16string>;
  template <Kind kind, typename T>
  static constexpr bool holds = std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(kind), Store>, T>;
  static_assert(holds<Kind::Empty, std::monostate> && holds<Kind::Integer, std::int16_t> &&
                holds<Kind::Long, std::int32_t> && holds<Kind::Single, float> && holds<Kind::Double, double> &&
                holds<Kind::Boolean, bool> && holds<Kind::Text, std::u16string> &&
                std::variant_size_v<Store> == static_cast<std::size_t>(Kind::Text) + 1);

  explicit Value(Store s) : store_(std::move(s)) {}

  Store store_;
};

inline Value i2(std::int16_t v) { return Value::integer(v); }
inline Value i4(std::int32_t v) { return Value::longInt(v); }
inline Value r4(float v) { return Value::single(v); }
inline Value r8(double v) { return Value::real(v); }
inline Value text(std::u16string v) { return Value::text(std::move(v)); }

Value operator+(const Value& left, const Value& right);
Value operator-(const Value& left, const Value& right);
Value operator*(const Value& left, const Value& right);
Value operator%(const Value& dividend, const Value& divisor);  // Mod

Value operator==(const Value& left, const Value& right);
Value operator!=(const Value& left, const Value& right);
Value operator>=(const Value& left, const Value& right);
Value operator&(const Value& left, const Value& right);  // And
Value operator|(const Value& left, const Value& right);  // Or

// The value as a Long: Empty 0, Boolean -1/0, Single and Double rounded half to even; beyond the
// Long range (or not a number) raises Overflow, Text raises Type mismatch.
std::int32_t toLong(const Value& v);

// The value as a Double: Empty 0, Boolean -1/0; Text raises Type mismatch.
double toDouble(const Value& v);

// The one-character text of a character code; the code is widened with its sign, and a negative
// code stands for the 16-bit unit code + 65536. Codes outside -32768..65535 raise Invalid procedure call.
Value chr(std::int32_t code);

}  // namespace zolvek::values
