// Run-time errors: the platform's error numbers and texts. Raising one unwinds the running code;
// the host shows the message and ends the program with a non-zero status.
#pragma once

#include <stdexcept>
#include <string>

namespace zolvek::values {

enum class ErrorNumber : int {
  InvalidCall = 5,           // "Invalid procedure call or argument"
  Overflow = 6,              // "Overflow"
  SubscriptOutOfRange = 9,   // "Subscript out of range"
  DivisionByZero = 11,       // "Division by zero"
  TypeMismatch = 13,         // "Type mismatch"
  AutomationError = 440,     // "Automation error": a failed call on a control or window
};

// The platform's text of an error; a number not listed above gives
// "Application-defined or object-defined error".
const char* errorText(ErrorNumber number);

// what() gives the same text as message().
class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(ErrorNumber number);
  ErrorNumber number() const { return number_; }
  // "Run-time error '9':\n\nSubscript out of range"
  std::string message() const;

 private:
  ErrorNumber number_;
};

[[noreturn]] void raise(ErrorNumber number);

}  // namespace zolvek::values
