#pragma once
// The result of an operation of the layer's C++ side (creation through the class registry, and
// every operation of the host library): a status and, on failure, what went wrong.

#include <string>

#include <numbrel/component.h>

namespace numbrel::layer {

/// Returns "0x80020005 (argument type mismatch)" for status.
std::string DescribeStatus(NbStatus status);

struct Outcome {
  NbStatus Status = NB_S_OK;
  /// On failure: a sentence naming what failed, ending in the status' description.
  std::string Message;

  bool Ok() const { return NB_SUCCEEDED(Status); }
  explicit operator bool() const { return Ok(); }

  /// The outcome of an operation that ran out of memory (what it caught as std::bad_alloc).
  static Outcome OutOfMemory() { return {NB_E_OUT_OF_MEMORY, "out of memory"}; }
  /// Returns the outcome of status for the operation named what.
  static Outcome Of(NbStatus status, const std::string& what);
  /// Returns the outcome of a call of a component that returned status and was to store an
  /// object in its out-parameter, now holding received: a success (NB_S_FALSE too) that stored
  /// nothing is NB_E_UNEXPECTED, for the caller would go on with a null pointer. Every status
  /// from a component that comes with an out-parameter is read through here.
  static Outcome OfReceived(NbStatus status, const void* received, const std::string& what);
};

}  // namespace numbrel::layer
