#pragma once
// The properties that must hold after every evaluation of any line, whatever its text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EngineState.h"
#include "fuzz/FuzzCheck.h"

namespace numbrel::fuzz {

/// One message box the engine asked for.
struct ShownMessage {
  std::u16string Caption;
  std::u16string Text;
};

/// One evaluation as the caller saw it, in UTF-16.
struct EvaluationRecord {
  /// The line handed to the engine.
  std::u16string Input;
  /// The caller's text after the call.
  std::u16string ExpAfter;
  std::u16string Result;
  /// NumericalResult before the call.
  double NumericalBefore = 0;
  /// The message boxes shown during the call.
  std::vector<ShownMessage> Messages;
};

/// Checks the result text, the numeric result, the error state, the caller's text and the
/// message boxes of one evaluation against the engine's state right after it.
void CheckEvaluation(const EngineState& engine, const EvaluationRecord& record, const CheckContext& context);

/// Checks that VarsList holds exactly one well-formed line per variable, each for a distinct
/// name, with the value that GetVariableValue gives for that name.
void CheckVarsList(const EngineState& engine, const CheckContext& context);

/// Checks the text that GetVariableValue(name) returned: empty, or the text of a stored value;
/// empty for a name that no variable can have.
void CheckVariableValue(std::u16string_view name, std::u16string_view value, const CheckContext& context);

/// Returns true when text is a form NumberToText gives for a finite value that is not 0: an
/// optional "-", then the plain form (digits with an optional fraction) or the exponent form
/// (d[.ddd]E+dd or E-dd), at most 15 significant digits, no trailing zeros in a fraction, and
/// the form chosen by the size of the exponent.
bool IsNumberTextForm(std::u16string_view text);

/// Returns the caller's text that an evaluation of input must leave: input normalized, and cut
/// before its first "'" when an expression stands before it.
std::u16string ExpectedCallerText(std::u16string input);

}  // namespace numbrel::fuzz
