// Rules of the dynamically typed values: arithmetic kinds, Mod, comparisons, And/Or, conditions,
// conversions, character codes, the counted loop and copies.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "runtime/values/CountedLoop.h"
#include "runtime/values/PaceCalibration.h"
#include "runtime/values/RuntimeError.h"
#include "runtime/values/Value.h"
#include "tests/support/CountedWait.h"

// The number of allocations the program has made so far (value_allocation_count.cpp).
long allocationsSoFar();

namespace zolvek::values {
namespace {

constexpr std::int32_t kLongMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kLongMin = std::numeric_limits<std::int32_t>::min();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr long kLoopLimit = 20000000;  // above every count in the table; a loop that runs forever stops here

Value boolean(bool b) { return Value::boolean(b); }

// What an operation gave: a value, or the number of the run-time error it raised.
struct Outcome {
  Value value;
  // When error is set, the value is left Empty and is not compared.
  std::optional<ErrorNumber> error;
};

Outcome gives(Value v) { return {std::move(v), std::nullopt}; }
Outcome fails(ErrorNumber number) { return {Value(), number}; }

// Only RuntimeError is turned into an outcome; any other exception escapes to gtest and fails the
// test.
Outcome outcomeOf(const std::function<Value()>& operation) {
  try {
    return gives(operation());
  } catch (const RuntimeError& e) {
    return fails(e.number());
  }
}

std::string describe(const Outcome& o) {
  if (o.error) return "error " + std::to_string(static_cast<int>(*o.error));
  return o.value.describe();
}

void expectOutcome(const std::string& name, const Outcome& actual, const Outcome& expected) {
  // identical compares kind as well as value, so Integer 1 against Long 1 is a mismatch. Two
  // errors match on their number alone.
  const bool same = actual.error == expected.error && (actual.error || actual.value.identical(expected.value));
  EXPECT_TRUE(same) << name << ": got " << describe(actual) << ", expected " << describe(expected);
}

// --- +, -, * ---------------------------------------------------------------------------------

enum class Arith { Add, Sub, Mul };

struct ArithCase {
  const char* name;
  Arith op;
  Value left;
  Value right;
  Outcome expected;
};

// Empty acts as Integer 0 and Boolean True as Integer -1. An Integer result out of range widens to
// Long instead of failing, while a Long result out of range raises Overflow. A Single mixed with
// Integer or Long gives Single, and a Double operand gives Double. Any Text, even empty, is a type
// mismatch.
TEST(ValueArithmetic, KindsAndResults) {
  const std::vector<ArithCase> cases = {
      {"Empty + Empty", Arith::Add, Value(), Value(), gives(i2(0))},
      {"Empty + Integer", Arith::Add, Value(), i2(23), gives(i2(23))},
      {"Integer + Empty", Arith::Add, i2(-2), Value(), gives(i2(-2))},
      {"Empty - Empty", Arith::Sub, Value(), Value(), gives(i2(0))},
      {"Empty * Integer", Arith::Mul, Value(), i2(24), gives(i2(0))},
      {"Integer - Integer below 0", Arith::Sub, i2(3), i2(5), gives(i2(-2))},
      {"Integer sum widens to Long", Arith::Add, i2(32767), i2(1), gives(i4(32768))},
      {"Integer difference widens to Long", Arith::Sub, i2(-32768), i2(1), gives(i4(-32769))},
      {"Integer product widens to Long", Arith::Mul, i2(200), i2(200), gives(i4(40000))},
      {"-32768 * -1 widens to Long", Arith::Mul, i2(-32768), i2(-1), gives(i4(32768))},
      {"Integer result at the edge stays Integer", Arith::Add, i2(32766), i2(1), gives(i2(32767))},
      {"Boolean True counts as -1", Arith::Add, boolean(true), i2(1), gives(i2(0))},
      {"Boolean + Boolean is Integer", Arith::Add, boolean(true), boolean(true), gives(i2(-2))},
      {"Boolean False * Integer", Arith::Mul, boolean(false), i2(7), gives(i2(0))},
      {"Long operand keeps Long for small results", Arith::Add, i4(5), i2(1), gives(i4(6))},
      {"Empty + Long", Arith::Add, Value(), i4(0), gives(i4(0))},
      {"Long reaching its minimum", Arith::Sub, i4(-2147483647), i2(1), gives(i4(kLongMin))},
      {"Long sum overflows", Arith::Add, i4(kLongMax), i2(1), fails(ErrorNumber::Overflow)},
      {"Long difference overflows", Arith::Sub, i4(kLongMin), i2(1), fails(ErrorNumber::Overflow)},
      {"Long product overflows", Arith::Mul, i4(65536), i4(65536), fails(ErrorNumber::Overflow)},
      {"Integer * Long overflows", Arith::Mul, i2(-2), i4(kLongMin), fails(ErrorNumber::Overflow)},
      {"Single + Integer", Arith::Add, r4(1.5f), i2(1), gives(r4(2.5f))},
      {"Integer - Single", Arith::Sub, i2(1), r4(0.25f), gives(r4(0.75f))},
      {"Single * Empty", Arith::Mul, r4(1.5f), Value(), gives(r4(0.0f))},
      {"Empty + Single", Arith::Add, Value(), r4(-0.5f), gives(r4(-0.5f))},
      {"Single + Long rounds once to Single", Arith::Add, i4(16777217), r4(0.0f), gives(r4(16777216.0f))},
      {"Single sum rounds to nearest", Arith::Add, r4(16777216.0f), r4(3.0f), gives(r4(16777220.0f))},
      {"Single product overflows", Arith::Mul, r4(3e38f), i2(2), fails(ErrorNumber::Overflow)},
      {"Single difference overflows", Arith::Sub, r4(-3e38f), r4(3e38f), fails(ErrorNumber::Overflow)},
      {"Double + Single gives Double", Arith::Add, r8(16777216.0), r4(1.0f), gives(r8(16777217.0))},
      {"Long * Double gives Double", Arith::Mul, i4(kLongMax), r8(2.0), gives(r8(4294967294.0))},
      {"Double product overflows", Arith::Mul, r8(1e308), i2(10), fails(ErrorNumber::Overflow)},
      {"Text + Integer", Arith::Add, text(u"1"), i2(1), fails(ErrorNumber::TypeMismatch)},
      {"Integer * Text", Arith::Mul, i2(1), text(u"-"), fails(ErrorNumber::TypeMismatch)},
      {"Text - Text", Arith::Sub, text(u"a"), text(u"b"), fails(ErrorNumber::TypeMismatch)},
      {"Empty + empty Text", Arith::Add, Value(), text(u""), fails(ErrorNumber::TypeMismatch)},
  };
  for (const ArithCase& c : cases) {
    const Outcome actual = outcomeOf([&c] {
      switch (c.op) {
        case Arith::Add:
          return c.left + c.right;
        case Arith::Sub:
          return c.left - c.right;
        case Arith::Mul:
          return c.left * c.right;
      }
      // Reached only for an op outside the enum; it gives the lambda a return value on every path.
      return Value();
    });
    expectOutcome(c.name, actual, c.expected);
  }
}

// --- Mod -----------------------------------------------------------------------------------------

struct BinaryCase {
  const char* name;
  Value left;
  Value right;
  Outcome expected;
};

// The remainder takes the dividend's sign (-7 Mod 3 is -1). A Long, Single or Double operand makes
// the result Long. Single operands are first rounded to a whole number with halves going to even
// (2.5 to 2, 3.5 to 4, -2.5 to -2), so 7 Mod 1.5 is 7 Mod 2 = 1. A divisor that is 0, Empty or
// rounds to 0 (0.4) gives Division by zero, and an operand beyond Long gives Overflow.
TEST(ValueMod, RemainderKindsAndErrors) {
  const std::vector<BinaryCase> cases = {
      {"23 Mod 24", i2(23), i2(24), gives(i2(23))},
      {"47 Mod 24", i2(47), i2(24), gives(i2(23))},
      {"Empty Mod 24", Value(), i2(24), gives(i2(0))},
      {"-7 Mod 3 takes the dividend's sign", i2(-7), i2(3), gives(i2(-1))},
      {"7 Mod -3 takes the dividend's sign", i2(7), i2(-3), gives(i2(1))},
      {"-32768 Mod -1", i2(-32768), i2(-1), gives(i2(0))},
      {"Boolean True Mod 2", boolean(true), i2(2), gives(i2(-1))},
      {"Empty Mod Boolean True", Value(), boolean(true), gives(i2(0))},
      {"Long dividend gives Long", i4(100), i2(7), gives(i4(2))},
      {"Long divisor gives Long", i2(5), i4(3), gives(i4(2))},
      {"Long minimum Mod -1", i4(kLongMin), i2(-1), gives(i4(0))},
      {"Single 2.5 rounds to 2", r4(2.5f), i2(10), gives(i4(2))},
      {"Single 3.5 rounds to 4", r4(3.5f), i2(10), gives(i4(4))},
      {"Single -2.5 rounds to -2", r4(-2.5f), i2(10), gives(i4(-2))},
      {"Single 2.51 rounds to 3", r4(2.51f), i2(10), gives(i4(3))},
      {"Single divisor 2.5 rounds to 2", i2(10), r4(2.5f), gives(i4(0))},
      {"Single divisor 1.5 rounds to 2", i2(7), r4(1.5f), gives(i4(1))},
      {"Zero divisor", i2(1), i2(0), fails(ErrorNumber::DivisionByZero)},
      {"Empty divisor", i2(1), Value(), fails(ErrorNumber::DivisionByZero)},
      {"Single divisor rounding to 0", i2(5), r4(0.4f), fails(ErrorNumber::DivisionByZero)},
      {"Single dividend beyond Long", r4(3e9f), i2(7), fails(ErrorNumber::Overflow)},
      {"Single divisor beyond Long", i2(7), r4(-3e9f), fails(ErrorNumber::Overflow)},
      {"Double 16777217 Mod 2 gives Long", r8(16777217.0), i2(2), gives(i4(1))},
      {"Text dividend", text(u"7"), i2(2), fails(ErrorNumber::TypeMismatch)},
      {"Text divisor", i2(7), text(u"2"), fails(ErrorNumber::TypeMismatch)},
  };
  for (const BinaryCase& c : cases) {
    expectOutcome(c.name, outcomeOf([&c] { return c.left % c.right; }), c.expected);
  }
}

// The position updates and the mode switch as the window writes them, from the left.
TEST(ValueMod, WindowExpressions) {
  const Value v1 = i2(23);
  const Value v2 = i2(24);
  expectOutcome("(Empty + 1) Mod 24", outcomeOf([&] { return (Value() + i2(1)) % v2; }), gives(i2(1)));
  // Adding 23 and taking Mod 24 moves one step back, so from 0 it gives 23.
  expectOutcome("(0 + 23) Mod 24 steps back from 0", outcomeOf([&] { return (i2(0) + v1) % v2; }), gives(i2(23)));
  expectOutcome("(23 + 1) Mod 24 wraps forwards", outcomeOf([&] { return (i2(23) + i2(1)) % v2; }), gives(i2(0)));
  // The + 23 and + 1 add up to 24, so position 5 comes back to 5; Empty adds nothing.
  expectOutcome("(5 + 23 + Empty + 1) Mod 24",
                outcomeOf([&] { return (i2(5) + v1 + Value() + i2(1)) % v2; }), gives(i2(5)));
  expectOutcome("(0 + 1 - 1 - Empty) Mod 24",
                outcomeOf([&] { return (i2(0) + i2(1) - i2(1) - Value()) % v2; }), gives(i2(0)));
  // A mode that is still Empty toggles to 1, and 1 + 1 then goes back to 0.
  expectOutcome("(Empty nm + 1) Mod 2", outcomeOf([] { return (Value() + i2(1)) % i2(2); }), gives(i2(1)));
  expectOutcome("(1 + 1) Mod 2", outcomeOf([] { return (i2(1) + i2(1)) % i2(2); }), gives(i2(0)));
}

// --- comparisons ---------------------------------------------------------------------------------

struct CompareCase {
  const char* name;
  Value left;
  Value right;
  bool equal;
  bool greaterOrEqual;
};

// Empty compares as 0 against numbers and as empty Text against Text. Text is compared unit by
// unit as unsigned 16-bit codes and is case-sensitive; a longer text with the same start is
// greater. Integer 45 against "-" is not equal and ranks below it, and Integer 0 ranks below empty
// Text. NaN is neither equal nor greater or equal, even to itself.
TEST(ValueCompare, EqualNotEqualGreaterOrEqual) {
  const std::vector<CompareCase> cases = {
      {"Empty vs Integer 0", Value(), i2(0), true, true},
      {"Empty vs Empty", Value(), Value(), true, true},
      {"Empty vs Integer 1", Value(), i2(1), false, false},
      {"Integer vs Long of the same value", i2(1), i4(1), true, true},
      {"Long 32768 vs Integer -1", i4(32768), i2(-1), false, true},
      {"Single 2.5 vs Integer 2", r4(2.5f), i2(2), false, true},
      {"Integer 2 vs Single 2.5", i2(2), r4(2.5f), false, false},
      {"Single 2 vs Long 2", r4(2.0f), i4(2), true, true},
      {"Single 29.84375 vs Empty", r4(29.84375f), Value(), false, true},
      {"Single -1 vs Empty", r4(-1.0f), Value(), false, false},
      {"Single 0 vs Empty", r4(0.0f), Value(), true, true},
      {"Boolean True vs Integer -1", boolean(true), i2(-1), true, true},
      {"Boolean False vs Empty", boolean(false), Value(), true, true},
      {"Boolean True vs Boolean False", boolean(true), boolean(false), false, false},
      {"Single NaN vs itself", r4(kNaN), r4(kNaN), false, false},
      {"Text vs the same Text", text(u"-"), text(u"-"), true, true},
      {"Text a vs b", text(u"a"), text(u"b"), false, false},
      {"Text b vs a", text(u"b"), text(u"a"), false, true},
      {"Text ab vs a", text(u"ab"), text(u"a"), false, true},
      {"Text A vs a is exact", text(u"A"), text(u"a"), false, false},
      {"Text U+FFFF vs a by unsigned unit", text(u"\uffff"), text(u"a"), false, true},
      {"Text NUL vs empty Text", text(std::u16string(1, u'\0')), text(u""), false, true},
      {"Empty vs empty Text", Value(), text(u""), true, true},
      {"Empty vs Text a", Value(), text(u"a"), false, false},
      {"Text a vs Empty", text(u"a"), Value(), false, true},
      {"Integer 45 vs Text -", i2(45), text(u"-"), false, false},
      {"Text - vs Integer 45", text(u"-"), i2(45), false, true},
      {"Integer 0 vs empty Text", i2(0), text(u""), false, false},
  };
  // Each case checks all three operators: != must be the exact negation of ==, and every result
  // must be a Boolean.
  for (const CompareCase& c : cases) {
    expectOutcome(std::string(c.name) + " (==)", outcomeOf([&c] { return c.left == c.right; }), gives(boolean(c.equal)));
    expectOutcome(std::string(c.name) + " (!=)", outcomeOf([&c] { return c.left != c.right; }),
                  gives(boolean(!c.equal)));
    expectOutcome(std::string(c.name) + " (>=)", outcomeOf([&c] { return c.left >= c.right; }),
                  gives(boolean(c.greaterOrEqual)));
  }
}

struct LogicCase {
  const char* name;
  Value left;
  Value right;
  Outcome andResult;
  Outcome orResult;
};

// Booleans give Booleans, also when paired with Empty, and two Empties give Integer 0. Other
// operands are combined bit by bit as Integer, or as Long when either is Long or Single: 12 And 10
// is 1100 & 1010 = 8, and 12 Or 10 is 14. Single 2.5 rounds to 2, so 2.5 And 1 is 0 and 2.5 Or 1
// is 3. Text raises Type mismatch.
TEST(ValueLogic, AndOr) {
  const std::vector<LogicCase> cases = {
      {"True, False", boolean(true), boolean(false), gives(boolean(false)), gives(boolean(true))},
      {"True, True", boolean(true), boolean(true), gives(boolean(true)), gives(boolean(true))},
      {"False, False", boolean(false), boolean(false), gives(boolean(false)), gives(boolean(false))},
      {"Empty, True", Value(), boolean(true), gives(boolean(false)), gives(boolean(true))},
      {"False, Empty", boolean(false), Value(), gives(boolean(false)), gives(boolean(false))},
      {"Empty, Empty", Value(), Value(), gives(i2(0)), gives(i2(0))},
      {"Integer 12, 10", i2(12), i2(10), gives(i2(8)), gives(i2(14))},
      {"Integer -1, Long 255", i2(-1), i4(255), gives(i4(255)), gives(i4(-1))},
      {"True, Integer 6", boolean(true), i2(6), gives(i2(6)), gives(i2(-1))},
      {"Empty, Integer 5", Value(), i2(5), gives(i2(0)), gives(i2(5))},
      {"Single 2.5, Integer 1", r4(2.5f), i2(1), gives(i4(0)), gives(i4(3))},
      {"Long minimum, -1", i4(kLongMin), i2(-1), gives(i4(kLongMin)), gives(i4(-1))},
      {"Text, True", text(u"a"), boolean(true), fails(ErrorNumber::TypeMismatch), fails(ErrorNumber::TypeMismatch)},
      {"Empty, Text", Value(), text(u""), fails(ErrorNumber::TypeMismatch), fails(ErrorNumber::TypeMismatch)},
  };
  for (const LogicCase& c : cases) {
    expectOutcome(std::string(c.name) + " (And)", outcomeOf([&c] { return c.left & c.right; }), c.andResult);
    expectOutcome(std::string(c.name) + " (Or)", outcomeOf([&c] { return c.left | c.right; }), c.orResult);
  }
}

// The key handler's test for "+" or ",": a Boolean from two comparisons joined by Or, read as a condition.
TEST(ValueLogic, KeyTestReadsAsCondition) {
  const auto plusOrComma = [](std::int32_t code) {
    // Each comparison gives a Boolean, Or joins them into a Boolean, and the explicit bool reads
    // the result as a condition.
    return static_cast<bool>((chr(code) == text(u"+")) | (chr(code) == text(u",")));
  };
  EXPECT_TRUE(plusOrComma(43));
  EXPECT_TRUE(plusOrComma(44));
  EXPECT_FALSE(plusOrComma(45));
}

// --- conditions and conversions ------------------------------------------------------------------

struct ConditionCase {
  const char* name;
  Value value;
  std::optional<bool> expected;  // nullopt: Type mismatch
};

// A number is a true condition when it is not zero (Single -0 is false), and Empty is false. Any
// Text raises Type mismatch, even "1".
TEST(ValueCondition, ExplicitBool) {
  const std::vector<ConditionCase> cases = {
      {"Empty", Value(), false},
      {"Integer 0", i2(0), false},
      {"Integer -2", i2(-2), true},
      {"Long 0", i4(0), false},
      {"Long 2^20", i4(1 << 20), true},
      {"Single 0", r4(0.0f), false},
      {"Single -0", r4(-0.0f), false},
      {"Single 0.4", r4(0.4f), true},
      {"Boolean False", boolean(false), false},
      {"Boolean True", boolean(true), true},
      {"empty Text", text(u""), std::nullopt},
      {"Text 1", text(u"1"), std::nullopt},
  };
  for (const ConditionCase& c : cases) {
    // The explicit bool conversion is the step that raises for Text.
    const Outcome actual = outcomeOf([&c] { return boolean(static_cast<bool>(c.value)); });
    const Outcome expected = c.expected ? gives(boolean(*c.expected)) : fails(ErrorNumber::TypeMismatch);
    expectOutcome(std::string(c.name) + " as condition", actual, expected);
  }
}

struct ToLongCase {
  const char* name;
  Value value;
  Outcome expected;
};

TEST(ValueConversion, ToLong) {
  const std::vector<ToLongCase> cases = {
      {"Empty", Value(), gives(i4(0))},
      {"Integer -5", i2(-5), gives(i4(-5))},
      {"Long maximum", i4(kLongMax), gives(i4(kLongMax))},
      {"Boolean True", boolean(true), gives(i4(-1))},
      {"Boolean False", boolean(false), gives(i4(0))},
      {"Single 0.5", r4(0.5f), gives(i4(0))},
      {"Single 1.5", r4(1.5f), gives(i4(2))},
      {"Single 2.5", r4(2.5f), gives(i4(2))},
      {"Single 3.5", r4(3.5f), gives(i4(4))},
      {"Single -2.5", r4(-2.5f), gives(i4(-2))},
      {"Single -0.5", r4(-0.5f), gives(i4(0))},
      {"Single 2.4999", r4(2.4999f), gives(i4(2))},
      {"Single 13324.785", r4(13324.785f), gives(i4(13325))},
      {"largest Single below 2^31", r4(2147483520.0f), gives(i4(2147483520))},
      {"Single -2^31", r4(-2147483648.0f), gives(i4(kLongMin))},
      {"Single 2^31", r4(2147483648.0f), fails(ErrorNumber::Overflow)},
      {"Single below -2^31", r4(-2147483904.0f), fails(ErrorNumber::Overflow)},
      {"Single NaN", r4(kNaN), fails(ErrorNumber::Overflow)},
      {"Single infinity", r4(std::numeric_limits<float>::infinity()), fails(ErrorNumber::Overflow)},
      {"Text", text(u"1"), fails(ErrorNumber::TypeMismatch)},
      {"frame index 23 + 0 * 24", i2(23) + i2(0) * i2(24), gives(i4(23))},
  };
  for (const ToLongCase& c : cases) {
    expectOutcome(c.name, outcomeOf([&c] { return i4(toLong(c.value)); }), c.expected);
  }
}

// --- character codes -----------------------------------------------------------------------------

struct ChrCase {
  const char* name;
  std::int32_t code;
  Outcome expected;
};

// Codes -32768 to 65535 are accepted, and a negative code stands for code + 65536 (-1 gives
// U+FFFF, -32768 gives U+8000). Anything outside that range raises Invalid procedure call.
TEST(ValueChr, CodesToOneUnitTexts) {
  const std::vector<ChrCase> cases = {
      {"32", 32, gives(text(u" "))},
      {"42", 42, gives(text(u"*"))},
      {"43", 43, gives(text(u"+"))},
      {"44", 44, gives(text(u","))},
      {"45", 45, gives(text(u"-"))},
      {"46", 46, gives(text(u"."))},
      {"47", 47, gives(text(u"/"))},
      {"65", 65, gives(text(u"A"))},
      {"0", 0, gives(text(std::u16string(1, u'\0')))},
      {"65535", 65535, gives(text(u"\uffff"))},
      {"-1 stands for 65535", -1, gives(text(u"\uffff"))},
      {"-32768 stands for 32768", -32768, gives(text(u"\u8000"))},
      {"65536", 65536, fails(ErrorNumber::InvalidCall)},
      {"-32769", -32769, fails(ErrorNumber::InvalidCall)},
      {"Long minimum", kLongMin, fails(ErrorNumber::InvalidCall)},
      {"Long maximum", kLongMax, fails(ErrorNumber::InvalidCall)},
  };
  for (const ChrCase& c : cases) {
    expectOutcome("chr(" + std::string(c.name) + ")", outcomeOf([&c] { return chr(c.code); }), c.expected);
  }
}

// Only the codes 32 and 42 to 47 give the seven command texts, each its own.
TEST(ValueChr, CommandTextsComeFromTheirCodesOnly) {
  const std::vector<std::pair<std::int32_t, Value>> commands = {
      {32, text(u" ")}, {42, text(u"*")}, {43, text(u"+")}, {44, text(u",")},
      {45, text(u"-")}, {46, text(u".")}, {47, text(u"/")},
  };
  // Runs all 98,304 accepted codes. Negative codes stand for units of 32768 and up, so they can
  // never collide with a command code. ASSERT stops at the first bad code instead of flooding the
  // log.
  for (std::int32_t code = -32768; code <= 65535; ++code) {
    const Value c = chr(code);
    ASSERT_EQ(c.kind(), Kind::Text) << "chr(" << code << ")";
    ASSERT_EQ(c.asText().size(), 1u) << "chr(" << code << ")";
    for (const auto& [commandCode, commandText] : commands) {
      ASSERT_EQ(static_cast<bool>(c == commandText), code == commandCode)
          << "chr(" << code << ") against " << commandText.describe();
    }
  }
}

// --- counted loop --------------------------------------------------------------------------------

struct LoopCase {
  const char* name;
  Value start;
  Value end;
  Value step;
  long expectedIterations;
  Outcome expectedCounter;  // the counter after the loop, or the error that ended it
};

struct LoopRun {
  long iterations = 0;
  Outcome counter;
};

// For counter = start To end Step step, with an empty body; stops after limit iterations.
LoopRun runLoop(const Value& start, const Value& end, const Value& step, long limit) {
  LoopRun run;
  Value counter;
  ForLoop loop;
  try {
    // The limit is tested in the loop condition so that a loop that never ends still stops. The
    // counter is recorded on either way out, and an error from forInit or forNext records its
    // number while iterations keeps the count reached.
    for (bool more = forInit(counter, loop, start, end, step); more && run.iterations < limit;
         more = forNext(counter, loop)) {
      ++run.iterations;
    }
    run.counter = gives(counter);
  } catch (const RuntimeError& e) {
    run.counter = fails(e.number());
  }
  return run;
}

// With a positive step the body runs while the counter is at most the end. So from 0 to Single
// 13324.785 it runs for 0 through 13324, 13325 times, and leaves 13325. In these cases the counter
// ends in the widest kind of start, end and step: 0 to Single 0.4 ends as Single 1. A start
// already past the end runs nothing and keeps the start. An Empty step counts as 0, so the counter
// never moves and only kLoopLimit ends the loop.
TEST(ValueForLoop, IterationCountsAndCounter) {
  const Value zero = i2(0);
  const Value one = i2(1);
  const std::vector<LoopCase> cases = {
      {"to Long 1,000,000", zero, i4(1000000), one, 1000001, gives(i4(1000001))},
      {"to Integer 10,000", zero, i2(10000), one, 10001, gives(i2(10001))},
      {"to Single 0", zero, r4(0.0f), one, 1, gives(r4(1.0f))},
      {"to Single 0.4", zero, r4(0.4f), one, 1, gives(r4(1.0f))},
      {"to Single 2.9", zero, r4(2.9f), one, 3, gives(r4(3.0f))},
      {"to Single -0.5", zero, r4(-0.5f), one, 0, gives(r4(0.0f))},
      {"to Single -3", zero, r4(-3.0f), one, 0, gives(r4(0.0f))},
      {"to Single 13324.785", zero, r4(13324.785f), one, 13325, gives(r4(13325.0f))},
      {"to Single 6000", zero, r4(6000.0f), one, 6001, gives(r4(6001.0f))},
      {"to Empty", zero, Value(), one, 1, gives(i2(1))},
      {"to Integer -1", zero, i2(-1), one, 0, gives(i2(0))},
      {"to Boolean True", zero, boolean(true), one, 0, gives(i2(0))},
      {"Long start counts in Long", i4(0), i2(3), one, 4, gives(i4(4))},
      {"Single start 0.5 to 2", r4(0.5f), i2(2), one, 2, gives(r4(2.5f))},
      {"Single step 0.25 to 1", zero, one, r4(0.25f), 5, gives(r4(1.25f))},
      {"step -3 from 10 to 1", i2(10), one, i2(-3), 4, gives(i2(-2))},
      {"step -1 from 0 to 0", zero, zero, i2(-1), 1, gives(i2(-1))},
      {"step -1 from 0 to 1", zero, one, i2(-1), 0, gives(i2(0))},
      {"Empty start and step count forever", Value(), i2(5), Value(), kLoopLimit, gives(i2(0))},
      {"step 0 beyond the end", i2(6), i2(5), zero, 0, gives(i2(6))},
      // Counting past the range of a kind widens the counter: every wait ends, after floor(end) + 1.
      {"to Integer 32,767", zero, i2(32767), one, 32768, gives(i4(32768))},
      {"Integer counter passing 32767", i2(32760), i2(32767), one, 8, gives(i4(32768))},
      {"Integer counter passing -32768", i2(-32760), i2(-32768), i2(-1), 9, gives(i4(-32769))},
      {"Long counter passing its maximum", i4(kLongMax - 7), i4(kLongMax), one, 8, gives(r8(2147483648.0))},
      {"to Single 2^24", zero, r4(16777216.0f), one, 16777217, gives(r8(16777217.0))},
      {"to Single 2^24 + 2", zero, r4(16777218.0f), one, 16777219, gives(r8(16777219.0))},
      {"Single counter from 2^24 - 2 to 2^24 + 2", r4(16777214.0f), r4(16777218.0f), one, 5, gives(r8(16777219.0))},
      {"Single counter past the Single range", r4(3e38f), r4(std::numeric_limits<float>::max()), r4(1e38f), 1,
       gives(r8(static_cast<double>(3e38f) + static_cast<double>(1e38f)))},
      {"Double counter that no longer grows by its step", r8(9007199254740992.0), r8(1e300), one, 1,
       fails(ErrorNumber::Overflow)},
      {"Double counter passing the Double range", r8(std::numeric_limits<double>::max()),
       r8(std::numeric_limits<double>::max()), r8(1e308), 1, fails(ErrorNumber::Overflow)},
      {"Text end", zero, text(u"5"), one, 0, fails(ErrorNumber::TypeMismatch)},
      {"Text step", zero, i2(5), text(u"1"), 0, fails(ErrorNumber::TypeMismatch)},
  };
  // At 2^24 a Single counter can no longer grow by 1, so these cases expect it to go on as Double.
  // A Double that no longer grows by its step raises Overflow instead of looping forever.
  for (const LoopCase& c : cases) {
    const LoopRun run = runLoop(c.start, c.end, c.step, kLoopLimit);
    const std::string name = std::string(c.name) + " (start " + c.start.describe() + ", end " + c.end.describe() +
                             ", step " + c.step.describe() + ")";
    EXPECT_EQ(run.iterations, c.expectedIterations) << name;
    expectOutcome(name + " counter", run.counter, c.expectedCounter);
  }
}

// end and step are changed inside the body, yet the loop goes on with the values it started with:
// 0 to 3 by 1, four passes.
TEST(ValueForLoop, EndAndStepAreTakenOnce) {
  Value end = i2(3);
  Value step = i2(1);
  Value counter;
  ForLoop loop;
  long iterations = 0;
  for (bool more = forInit(counter, loop, i2(0), end, step); more; more = forNext(counter, loop)) {
    ++iterations;
    end = i2(100);
    step = i2(5);
  }
  EXPECT_EQ(iterations, 4);
  EXPECT_TRUE(counter.identical(i2(4))) << counter.describe();
}

// A wait as the window runs it, from an empty counter: nothing is allocated, whatever the end's kind.
TEST(ValueForLoop, AllocatesNothing) {
  const Value start = i2(0);
  const Value step = i2(1);
  for (const Value& end : {i4(100000), i2(10000), r4(13324.785f), Value()}) {
    // allocationsSoFar is read before and after each loop. An Empty end makes one pass (0 to 0),
    // and a Long end makes 100,001.
    const long before = allocationsSoFar();
    Value counter;
    ForLoop loop;
    long iterations = 0;
    for (bool more = forInit(counter, loop, start, end, step); more; more = forNext(counter, loop)) ++iterations;
    EXPECT_EQ(allocationsSoFar() - before, 0) << "to " << end.describe() << ", " << iterations << " iterations";
  }
}

// The end may be the counter itself: it is read before the start is stored.
TEST(ValueForLoop, EndReadBeforeCounterIsSet) {
  Value counter = i2(2);
  ForLoop loop;
  long iterations = 0;
  // The counter, holding 2, is passed as the end. Reading it after storing the start would make
  // the end 0, and the loop would run once instead of three times (0, 1, 2).
  for (bool more = forInit(counter, loop, i2(0), counter, i2(1)); more; more = forNext(counter, loop)) ++iterations;
  EXPECT_EQ(iterations, 3);
}

// Each loop counts with the pace in force when it starts. A pending pace is put in force by the first
// loop that starts after it is handed over, before that loop counts, and by no other; setting a pace
// drops a pending one; a loop started with its own rounds (the measurement's) leaves it pending.
TEST(ValueForLoop, TakesThePaceInForceAndPutsAPendingOneInForceFirst) {
  // The pace is process-wide state: this test expects none to be set when it starts, and it leaves
  // the pace at 0.
  const auto startLoop = [] {
    Value counter;
    ForLoop loop;
    forInit(counter, loop, i2(0), i2(3), i2(1));
    return loop.rounds;
  };
  int putInForce = 0;
  // Counts how often the pending pace is put in force; each time it gives 41 rounds.
  const auto pending = [&] {
    ++putInForce;
    return std::uint32_t{41};
  };

  EXPECT_EQ(startLoop(), 0u) << "no pace set";
  setPaceRounds(37);
  EXPECT_EQ(startLoop(), 37u) << "pace set";

  setPendingPace(pending);
  Value counter;
  ForLoop own;
  // Rounds given explicitly, as the measurement gives them, leave the pending pace untouched.
  forInitWithRounds(counter, own, i2(0), i2(3), i2(1), 5);
  EXPECT_EQ(own.rounds, 5u) << "a loop with rounds of its own";
  EXPECT_EQ(putInForce, 0) << "a loop with rounds of its own put the pending pace in force";
  // The first ordinary loop after the hand-over puts 41 in force before it counts, and paceRounds
  // then reports 41.
  EXPECT_EQ(startLoop(), 41u) << "the first loop after the pending pace";
  EXPECT_EQ(paceRounds(), 41u);
  EXPECT_EQ(startLoop(), 41u) << "the next loop";
  EXPECT_EQ(putInForce, 1) << "times the pending pace was put in force";

  setPendingPace(pending);
  // Setting a pace, even 0, drops the pending one, so the next loop does not take 41.
  setPaceRounds(0);
  EXPECT_EQ(startLoop(), 0u) << "a pace set over a pending one";
  setPendingPace(pending);
  clearPendingPace();
  EXPECT_EQ(startLoop(), 0u) << "a pending pace cleared";
  EXPECT_EQ(putInForce, 1) << "times the pending pace was put in force";
}

// The busy work scaled to what it should take, from what it took; nothing changed within 3% of the
// target or where the figures tell nothing.
TEST(PaceKeeping, CorrectedRounds) {
  struct Case {
    const char* name;
    std::uint32_t rounds;
    double measured;  // ns an advance; bare advances take 6 ns, the target is 50
    std::uint32_t expected;
  };
  // The cases fit rounds × (50 - 6) / (measured - 6): at 94 ns, 100 × 44 / 88 = 50, and at 28 ns,
  // 100 × 44 / 22 = 200. Within 3% of 50 (1.5 ns) nothing changes. At 6 ns the busy work takes no
  // time, so nothing is scaled. Results are clamped between 1 and 2^20: 10 × 44 / 9994 gives 1,
  // and 2^19 × 44 / 1 gives 2^20.
  const Case cases[] = {
      {"on target", 100, 50.0, 100},
      {"1.4 ns slow, within 3%", 100, 51.4, 100},
      {"1.4 ns fast, within 3%", 100, 48.6, 100},
      {"busy work twice as slow", 100, 94.0, 50},
      {"busy work twice as fast", 100, 28.0, 200},
      {"no faster than a bare advance", 100, 6.0, 100},
      {"no rounds to scale", 0, 7.0, 0},
      {"at least one round", 10, 10000.0, 1},
      {"at most 2^20 rounds", 1u << 19, 7.0, 1u << 20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(correctedRounds(c.rounds, 6.0, c.measured), c.expected) << c.name;
  }
}

// A pace far off what this machine needs is brought back near the measured one within the first
// spans of waiting that the keeper sees; spans too short to tell are not counted. Judged on the
// processor time of the counting thread, with a factor 2 of room either way.
TEST(PaceKeeping, BringsAPaceFarOffBackNearTheMeasuredOne) {
  // More than 8 measured rounds keeps the quarter pace at 2 or more and the lower bound, measured
  // / 2, at 4 or more.
  const PaceCalibration measured = calibratePace();
  ASSERT_GT(measured.rounds, 8u);
  PaceCalibration off = measured;
  off.rounds = measured.rounds / 4;
  setPaceRounds(off.rounds);
  PaceKeeper keeper(off);
  // The iteration count is narrowed to the int32 that countedWait takes.
  const auto wait = [](std::uint64_t iterations) { doubles::countedWait(static_cast<std::int32_t>(iterations)); };
  // Spans a tenth of kMinAdvances long, 3 × kWaits of them, must never lead to a correction.
  for (int i = 0; i < 3 * PaceKeeper::kWaits; ++i) {
    keeper.resume();
    wait(PaceKeeper::kMinAdvances / 10);
    EXPECT_FALSE(keeper.check()) << "a short span";
  }
  EXPECT_EQ(keeper.corrections(), 0);
  // Full-length spans then follow until the first correction, at most 4 × kWaits of them.
  for (int i = 0; i < 4 * PaceKeeper::kWaits && keeper.corrections() == 0; ++i) {
    keeper.resume();
    wait(PaceKeeper::kMinAdvances);
    keeper.check();
  }
  // Put back before the checks, so no pace is left in force for later tests even when an EXPECT
  // fails.
  setPaceRounds(0);
  EXPECT_GE(keeper.corrections(), 1);
  // A factor 2 of room either way, since both paces rest on timings taken during this run.
  EXPECT_GE(keeper.pace().rounds, measured.rounds / 2) << "measured " << measured.rounds << " rounds";
  EXPECT_LE(keeper.pace().rounds, measured.rounds * 2) << "measured " << measured.rounds << " rounds";
}

// --- copies and run-time errors ------------------------------------------------------------------

// Saving and putting back run state copies kind and value; Empty stays Empty and reads as 0.
TEST(ValueCopy, KeepsKind) {
  // Each original is copied into a field holding Integer -1. The field must take the kind along
  // with the value, and the source must stay as it was.
  for (const Value& original : {Value(), i2(3), i4(3), r4(3.0f), boolean(true), text(u"-")}) {
    Value saved = original;
    Value field = i2(-1);
    field = saved;
    EXPECT_TRUE(field.identical(original)) << field.describe() << " after copying " << original.describe();
    EXPECT_TRUE(saved.identical(original)) << "source changed: " << original.describe();
  }
  Value n = i2(3);
  const Value n1 = Value();
  // An Empty copied over Integer 3 stays Empty, though it still compares equal to Integer 0.
  n = n1;
  EXPECT_TRUE(n.isEmpty());
  EXPECT_TRUE(static_cast<bool>(n == i2(0)));
  // identical tells kinds apart even where == calls the values equal.
  EXPECT_FALSE(i2(1).identical(i4(1)));
}

TEST(ValueDescribe, ReadableForms) {
  EXPECT_EQ(Value().describe(), "Empty");
  EXPECT_EQ(i2(5).describe(), "Integer 5");
  EXPECT_EQ(i4(-7).describe(), "Long -7");
  EXPECT_EQ(r4(2.5f).describe(), "Single 2.5");
  EXPECT_EQ(r8(16777217.0).describe(), "Double 16777217");
  EXPECT_EQ(boolean(true).describe(), "Boolean True");
  EXPECT_EQ(text(u"-").describe(), "Text \"-\"");
  EXPECT_EQ(text(u"\u00e9\"").describe(), "Text \"\\u00e9\\u0022\"");
}

TEST(RuntimeErrorTest, NumbersAndMessages) {
  const std::vector<std::pair<ErrorNumber, std::string>> cases = {
      {ErrorNumber::InvalidCall, "Run-time error '5':\n\nInvalid procedure call or argument"},
      {ErrorNumber::Overflow, "Run-time error '6':\n\nOverflow"},
      {ErrorNumber::SubscriptOutOfRange, "Run-time error '9':\n\nSubscript out of range"},
      {ErrorNumber::DivisionByZero, "Run-time error '11':\n\nDivision by zero"},
      {ErrorNumber::TypeMismatch, "Run-time error '13':\n\nType mismatch"},
      {ErrorNumber::AutomationError, "Run-time error '440':\n\nAutomation error"},
  };
  for (const auto& [number, message] : cases) {
    SCOPED_TRACE("error " + std::to_string(static_cast<int>(number)));
    try {
      // raise must throw; if it returns, ADD_FAILURE records that and the loop goes on with the
      // next number.
      raise(number);
      ADD_FAILURE() << "raise(" << static_cast<int>(number) << ") returned";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), number);
      EXPECT_EQ(e.message(), message);
      // what() must carry the same text as message().
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

}  // namespace
}  // namespace zolvek::values
