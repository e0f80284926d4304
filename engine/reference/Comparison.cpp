/*
 * Compares two evaluations of the same line and puts the first disagreement into words. The checks
 * run in a fixed order, from the returned text to the listing, and stop at the first mismatch, so
 * a later difference stays hidden until the earlier one is gone. Texts are quoted so that blanks
 * and empty values show in the message. Variables are not part of that pass: they are compared by
 * a separate call for each name.
 */
#include "engine/reference/Comparison.h"

#include <cstdint>

#include "common/BitCast.h"
#include "common/Unicode.h"
#include "engine/Conversions.h"

namespace numbrel::reference {
namespace {

std::string Quoted(std::u16string_view text) { return "\"" + ToUtf8(text) + "\""; }

std::string Mismatch(std::string_view what, const std::string& engine, const std::string& reference) {
  return std::string(what) + ": engine " + engine + ", reference " + reference;
}

}  // namespace

std::optional<int> CodeOfMessage(std::u16string_view text) {
  constexpr std::u16string_view prefix = u"错误号：";
  // A text that is the prefix alone is refused too, which keeps the read behind the prefix in
  // range.
  if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix) return std::nullopt;
  const char16_t digit = text[prefix.size()];
  if (digit < u'0' || digit > u'9') return std::nullopt;
  return digit - u'0';
}

std::string Difference(const EngineState& engine, const LineOutcome& engineOutcome, const ReferenceEngine& reference,
                       const LineOutcome& referenceOutcome) {
  if (engineOutcome.Result != referenceOutcome.Result) {
    return Mismatch("result", Quoted(engineOutcome.Result), Quoted(referenceOutcome.Result));
  }
  if (engineOutcome.ExpAfter != referenceOutcome.ExpAfter) {
    return Mismatch("caller's text", Quoted(engineOutcome.ExpAfter), Quoted(referenceOutcome.ExpAfter));
  }
  // Comparing the bits tells 0.0 from -0.0, which == calls equal, and accepts two NaNs of the same
  // pattern, which == rejects.
  const auto engineBits = common::BitCast<std::uint64_t>(engine.NumericalResult());
  const auto referenceBits = common::BitCast<std::uint64_t>(reference.NumericalResult());
  if (engineBits != referenceBits) {
    return Mismatch("numeric result", ToUtf8(NumberToText(engine.NumericalResult())),
                    ToUtf8(NumberToText(reference.NumericalResult())));
  }
  const std::vector<EvalErrorCode>& codes = reference.ErrorCodes();
  if (engine.ErrorCaptured() != reference.ErrorCaptured()) {
    return Mismatch("error captured", std::to_string(engine.ErrorCaptured()), std::to_string(reference.ErrorCaptured()));
  }
  // Without a reference code there is nothing to hold the engine's last code against, so it is not
  // compared.
  if (!codes.empty() && engine.LastErrorCode() != static_cast<int>(codes.back())) {
    return Mismatch("last error code", std::to_string(engine.LastErrorCode()), std::to_string(static_cast<int>(codes.back())));
  }
  if (engine.ErrorShowEnabled()) {
    // No code raised means that no box may have been shown; in the message -1 stands for the
    // absent code.
    const std::optional<int> expected = codes.empty() ? std::nullopt : std::optional<int>(static_cast<int>(codes.front()));
    if (engineOutcome.ShownCode != expected) {
      return Mismatch("code of the message box", std::to_string(engineOutcome.ShownCode.value_or(-1)),
                      std::to_string(expected.value_or(-1)));
    }
  }
  if (engine.VarsList() != reference.VarsList()) {
    return Mismatch("listing", Quoted(engine.VarsList()), Quoted(reference.VarsList()));
  }
  return {};
}

std::string VariableDifference(const EngineState& engine, const ReferenceEngine& reference, std::u16string_view name) {
  const std::u16string engineValue = engine.GetVariableValue(name);
  const std::u16string referenceValue = reference.GetVariableValue(name);
  if (engineValue == referenceValue) return {};
  return Mismatch("value of " + Quoted(name), Quoted(engineValue), Quoted(referenceValue));
}

}  // namespace numbrel::reference
