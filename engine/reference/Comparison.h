#pragma once
// Compares what a host observes of one evaluation by the engine with the same evaluation by
// the reference entry.

#include <optional>
#include <string>
#include <string_view>

#include "engine/EngineState.h"
#include "engine/reference/ReferenceEngine.h"

namespace numbrel::reference {

/// What the caller of one evaluation got back.
struct LineOutcome {
  std::u16string Result;
  /// The caller's text after the call.
  std::u16string ExpAfter;
  /// The code of the message box shown, when one was.
  std::optional<int> ShownCode;
};

/// Returns the code of a message box text ("错误号：" + code + ...), or nothing for any other text.
std::optional<int> CodeOfMessage(std::u16string_view text);

/// Returns the first difference between the engine's evaluation and the reference's, in words,
/// or the empty text when the two agree bit for bit: result, caller's text, numeric result,
/// error state (the first code when boxes are shown, the last code always) and listing.
std::string Difference(const EngineState& engine, const LineOutcome& engineOutcome, const ReferenceEngine& reference,
                       const LineOutcome& referenceOutcome);

/// The same for a variable read by name from both.
std::string VariableDifference(const EngineState& engine, const ReferenceEngine& reference, std::u16string_view name);

}  // namespace numbrel::reference
