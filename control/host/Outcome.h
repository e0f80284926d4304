#pragma once
// The result of a host operation: a status and, on failure, what went wrong.

#include <string>

#include <numbrel/component.h>

namespace numbrel::host {

/// Returns "0x80020005 (argument type mismatch)" for status.
std::string DescribeStatus(NbStatus status);

struct Outcome {
  NbStatus Status = NB_S_OK;
  /// On failure: a sentence naming what failed, ending in the status' description.
  std::string Message;

  bool Ok() const { return NB_SUCCEEDED(Status); }
  explicit operator bool() const { return Ok(); }

  /// Returns the outcome of status for the operation named what.
  static Outcome Of(NbStatus status, const std::string& what);
};

}  // namespace numbrel::host
