// Dynamically typed values: the kinds the window's state fields hold, and the platform's rules of
// arithmetic, comparison, counting and conversion on them.
//
// Rules (the window's logic relies on each of them):
//  - An empty value reads as 0 in arithmetic and comparisons ("" against a text).
//  - +, -, * keep the kind of their operands where the result fits: Empty/Integer operands give an
//    Integer (Empty + Empty is the Integer 0), an Integer result that does not fit becomes a Long
//    (32767 + 1 is the Long 32768), a Long operand gives a Long and a Long result that does not fit
//    raises Overflow; a Single operand gives a Single (computed in double, rounded once to Single;
//    a result beyond the Single range, or not a number, raises Overflow).
//    A Boolean operand counts as an Integer (True is -1).
//  - % is the integer remainder (Mod): operands are rounded to whole numbers (half to even), the
//    result takes the sign of the dividend, a zero divisor raises Division by zero; the result is an
//    Integer when both operands are Empty/Boolean/Integer, else a Long (a Single operand included).
//    An operand beyond the Long range raises Overflow.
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
#include <variant>

namespace zolvek::runtime {

enum class Kind : std::uint8_t { Empty, Integer, Long, Single, Boolean, Text };

struct ForLoop;

const char* kindName(Kind kind);

class Value {
 public:
  Value() = default;  // Empty

  static Value integer(std::int16_t v) { return Value(Store{std::in_place_index<1>, v}); }
  static Value longInt(std::int32_t v) { return Value(Store{std::in_place_index<2>, v}); }
  static Value single(float v) { return Value(Store{std::in_place_index<3>, v}); }
  static Value boolean(bool v) { return Value(Store{std::in_place_index<4>, v}); }
  static Value text(std::u16string v) { return Value(Store{std::in_place_index<5>, std::move(v)}); }

  Kind kind() const { return static_cast<Kind>(store_.index()); }
  bool isEmpty() const { return kind() == Kind::Empty; }

  // Typed access; precondition: kind() is the kind asked for.
  std::int16_t asInteger() const { return std::get<1>(store_); }
  std::int32_t asLong() const { return std::get<2>(store_); }
  float asSingle() const { return std::get<3>(store_); }
  bool asBoolean() const { return std::get<4>(store_); }
  const std::u16string& asText() const { return std::get<5>(store_); }

  // The value as a condition: Empty, 0 and False are false, other numbers true; Text raises Type mismatch.
  explicit operator bool() const;

  // Same kind and same value (not the platform's = operator, which is operator== below).
  bool identical(const Value& other) const { return store_ == other.store_; }

  // Readable form for test messages: "Integer 5", "Empty", "Single 2.5", "Text \"-\"".
  std::string describe() const;

 private:
  using Store = std::variant<std::monostate, std::int16_t, std::int32_t, float, bool, std::u16string>;
  explicit Value(Store s) : store_(std::move(s)) {}
  friend bool forNext(Value& counter, ForLoop& loop);  // advances the counter in place

  Store store_;
};

inline Value i2(std::int16_t v) { return Value::integer(v); }
inline Value i4(std::int32_t v) { return Value::longInt(v); }
inline Value r4(float v) { return Value::single(v); }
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

// The value as a Long: Empty 0, Boolean -1/0, Single rounded half to even; beyond the Long range
// (or not a number) raises Overflow, Text raises Type mismatch.
std::int32_t toLong(const Value& v);

// The one-character text of a character code; the code is widened with its sign, and a negative
// code stands for the 16-bit unit code + 65536. Codes outside -32768..65535 raise Invalid procedure call.
Value chr(std::int32_t code);

// The counted loop: For counter = start To end Step step.
// End and step are taken once, by forInit, into the loop; later changes of the originals do not
// count. The counter counts in the widest kind of start, end and step (Integer < Long < Single;
// Empty and Boolean count as Integer), so a Long end lets it pass 32,767; it is compared with the
// end as stored, fraction included. forInit stores start into the counter in that kind, even when
// no iteration runs, and says whether a first iteration runs; forNext adds the step and says whether
// another runs. An iteration runs while counter <= end for a step of 0 or more (a step of 0 counts
// forever once it starts), while counter >= end for a negative step. A counter that would pass the
// range of its kind raises Overflow (a Single counter: beyond the Single range); a Single counter
// stops growing once the step falls below its precision. Text raises Type mismatch.
// forNext is out of line and stores the counter on every call: a loop of forNext calls is the
// program's busy wait, never folded away by the compiler, and allocates nothing.
struct ForLoop {
  Value end;
  Value step;
};
bool forInit(Value& counter, ForLoop& loop, const Value& start, const Value& end, const Value& step);
bool forNext(Value& counter, ForLoop& loop);

}  // namespace zolvek::runtime
