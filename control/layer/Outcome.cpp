// The descriptions of outcomes.

#include "control/layer/Outcome.h"

#include <cstdio>

namespace numbrel::layer {

std::string DescribeStatus(NbStatus status) {
  char code[16];
  // "0x" and eight digits with the NUL take 11 of the 16 bytes.
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(status));
  return std::string(code) + " (" + NbStatusText(status) + ")";
}

Outcome Outcome::Of(NbStatus status, const std::string& what) {
  // A success keeps its exact status, so NB_S_FALSE stays distinct from NB_S_OK.
  if (NB_SUCCEEDED(status)) return {status, {}};
  return {status, what + " failed: " + DescribeStatus(status)};
}

Outcome Outcome::OfReceived(NbStatus status, const void* received, const std::string& what) {
  // A failure keeps its own status even when nothing was stored; only a success with a null
  // pointer goes on.
  if (NB_FAILED(status) || received != nullptr) return Of(status, what);
  return {NB_E_UNEXPECTED, what + " returned " + DescribeStatus(status) + " but stored no object"};
}

}  // namespace numbrel::layer
