/*
 * Maps each error number to the platform's text and builds the exception message from it.
 * messageOf serves both the constructor, so what() carries the full text, and message(). raise
 * throws the RuntimeError.
 */
#include "runtime/values/RuntimeError.h"

namespace zolvek::values {

const char* errorText(ErrorNumber number) {
  switch (number) {
    case ErrorNumber::InvalidCall:
      return "Invalid procedure call or argument";
    case ErrorNumber::Overflow:
      return "Overflow";
    case ErrorNumber::SubscriptOutOfRange:
      return "Subscript out of range";
    case ErrorNumber::DivisionByZero:
      return "Division by zero";
    case ErrorNumber::TypeMismatch:
      return "Type mismatch";
    case ErrorNumber::AutomationError:
      return "Automation error";
  }
  // Reached for any number outside the listed cases, such as an int cast to ErrorNumber that has
  // no case of its own.
  return "Application-defined or object-defined error";
}

namespace {

std::string messageOf(ErrorNumber number) {
  return "Run-time error '" + std::to_string(static_cast<int>(number)) + "':\n\n" + errorText(number);
}

}  // namespace

RuntimeError::RuntimeError(ErrorNumber number) : std::runtime_error(messageOf(number)), number_(number) {}

std::string RuntimeError::message() const { return messageOf(number_); }

void raise(ErrorNumber number) { throw RuntimeError(number); }

}  // namespace zolvek::values
