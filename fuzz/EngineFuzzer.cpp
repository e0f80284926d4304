// Fuzz target of the evaluation entry: runs a script of lines (see EngineScript.h) through one
// engine, checks every evaluation's invariants and compares it, bit for bit, with the
// step-by-step reference entry fed the same script, then runs the script through a second,
// fresh engine and requires the same texts, numbers and error states step for step.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/Unicode.h"
#include "engine/EngineState.h"
#include "engine/reference/Comparison.h"
#include "engine/reference/ReferenceEngine.h"
#include "fuzz/EngineInvariants.h"
#include "fuzz/EngineScript.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzFunctions.h"

namespace numbrel::fuzz {
namespace {

// The VarsList of a large table is checked only now and then, so that a long script of new
// variables stays linear enough for the fuzzer's time limit.
constexpr std::size_t FullListCheckVariables = 256;
constexpr std::size_t SparseListCheckInterval = 64;

class RecordingPresenter final : public MessagePresenter {
 public:
  void ShowMessage(std::u16string_view caption, std::u16string_view text) override {
    Messages.push_back({std::u16string(caption), std::u16string(text)});
  }
  std::vector<ShownMessage> Messages;
};

std::string Describe(const EngineScript& script, std::size_t index) {
  const ScriptStep& step = script.Steps[index];
  return "line " + std::to_string(index + 1) + " of a " + (script.IsUtf16 ? "UTF-16" : "UTF-8") + " script: \"" +
         (script.IsUtf16 ? Printable(step.Utf16) : Printable(step.Utf8)) + "\"";
}

// Runs one script on a fresh engine, checking as it goes; the trace records everything the
// host could observe.
class ScriptRunner {
 public:
  explicit ScriptRunner(const EngineScript& script) : script_(script) {}

  /// Returns one trace entry per step.
  std::vector<std::u16string> Run() {
    for (std::size_t i = 0; i < script_.Steps.size(); ++i) {
      trace_.emplace_back();
      RunStep(i);
    }
    CheckListing();
    return std::move(trace_);
  }

 private:
  void RunStep(std::size_t index) {
    const ScriptStep& step = script_.Steps[index];
    context_.Describe([this, index] { return Describe(script_, index); });
    switch (step.Kind) {
      case StepKind::Evaluate: Evaluate(step); break;
      case StepKind::SetApproximateBit:
        engine_.SetApproximateBit(step.ApproximateBit);
        reference_.SetApproximateBit(step.ApproximateBit);
        break;
      case StepKind::SwitchErrorShow: engine_.SetErrorShowEnabled(!engine_.ErrorShowEnabled()); break;
      case StepKind::ClearVariables: ClearVariables(); break;
      case StepKind::ReadVariable: ReadVariable(step); break;
    }
    if (step.Kind != StepKind::Evaluate) return;
    if (engine_.VariableCount() <= FullListCheckVariables || ++evaluationsSinceListCheck_ == SparseListCheckInterval) {
      evaluationsSinceListCheck_ = 0;
      CheckListing();
      AppendField(engine_.VarsList());
    }
  }

  // The listing keeps its text across ClearVarList until an evaluation rebuilds it.
  void ClearVariables() {
    clearedListing_ = engine_.VarsList();
    engine_.ClearVarList();
    reference_.ClearVarList();
  }

  void CheckListing() {
    if (clearedListing_ && engine_.VarsList() == *clearedListing_) return;
    clearedListing_.reset();
    CheckVarsList(engine_, context_);
  }

  void Evaluate(const ScriptStep& step) {
    EvaluationRecord record;
    record.NumericalBefore = engine_.NumericalResult();
    presenter_.Messages.clear();
    if (script_.IsUtf16) {
      record.Input = step.Utf16;
      record.ExpAfter = step.Utf16;
      record.Result = engine_.GetExpressionValue(record.ExpAfter);
    } else {
      EvaluateUtf8(step.Utf8, record);
    }
    record.Messages = presenter_.Messages;
    CheckEvaluation(engine_, record, context_);
    CompareWithReference(record);
    AppendField(record.Result);
    AppendField(record.ExpAfter);
    AppendNumber(engine_.NumericalResult());
    AppendField(FromUtf8(std::to_string(engine_.ErrorNumber())));
  }

  // The reference gets the line in UTF-16; the UTF-8 entry of the engine only transcodes.
  void CompareWithReference(const EvaluationRecord& record) {
    reference::LineOutcome mine{record.Result, record.ExpAfter, std::nullopt};
    if (!record.Messages.empty()) mine.ShownCode = reference::CodeOfMessage(record.Messages.front().Text);
    reference::LineOutcome theirs{u"", record.Input, std::nullopt};
    theirs.Result = reference_.GetExpressionValue(theirs.ExpAfter);
    const std::string difference = reference::Difference(engine_, mine, reference_, theirs);
    if (!difference.empty()) context_.Fail("the engine evaluates as the step-by-step reference does: " + difference);
  }

  void EvaluateUtf8(const std::string& line, EvaluationRecord& record) {
    std::string exp = line;
    const std::string result = engine_.GetExpressionValue(exp);
    record.Input = FromUtf8(line);
    context_.Expect(TryFromUtf8(exp, record.ExpAfter), "the caller's UTF-8 text stays valid UTF-8");
    context_.Expect(TryFromUtf8(result, record.Result), "the UTF-8 result is valid UTF-8");
  }

  void ReadVariable(const ScriptStep& step) {
    const std::u16string name = script_.IsUtf16 ? step.Utf16 : FromUtf8(step.Utf8);
    const std::u16string value =
        script_.IsUtf16 ? engine_.GetVariableValue(step.Utf16) : FromUtf8(engine_.GetVariableValue(step.Utf8));
    CheckVariableValue(name, value, context_);
    const std::string difference = reference::VariableDifference(engine_, reference_, name);
    if (!difference.empty()) context_.Fail("the engine reads variables as the reference does: " + difference);
    AppendField(value);
  }

  void AppendField(std::u16string_view field) {
    trace_.back() += field;
    trace_.back() += u'\x1f';
  }

  void AppendNumber(double value) { AppendField(FromUtf8(std::to_string(std::bit_cast<std::uint64_t>(value)))); }

  const EngineScript& script_;
  CheckContext context_;
  RecordingPresenter presenter_;
  EngineState engine_{FuzzFunctions(), &presenter_};
  reference::ReferenceEngine reference_{FuzzFunctions()};
  std::vector<std::u16string> trace_;
  std::size_t evaluationsSinceListCheck_ = 0;
  std::optional<std::u16string> clearedListing_;
};

}  // namespace
}  // namespace numbrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace numbrel::fuzz;
  const EngineScript script = ParseEngineScript(std::span<const std::uint8_t>(data, size));
  const std::vector<std::u16string> first = ScriptRunner(script).Run();
  const std::vector<std::u16string> second = ScriptRunner(script).Run();
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (first[i] == second[i]) continue;
    CheckContext context;
    context.Describe(Describe(script, i));
    context.Fail("two fresh engines give the same results for the same lines");
  }
  return 0;
}
