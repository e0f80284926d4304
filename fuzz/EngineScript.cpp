/*
 * Turns raw fuzz bytes into the steps of a script. ParseEngineScript picks the encoding, a
 * splitter cuts the text at its line end, and MakeStep decides for each line whether it is a
 * command or text to evaluate. No input is rejected: unknown commands are evaluated and odd
 * numbers are folded into range.
 */
#include "fuzz/EngineScript.h"

#include <string_view>

namespace numbrel::fuzz {
namespace {

constexpr char16_t CommandMark = u'\x01';
constexpr std::int32_t ApproximateRange = MaxScriptApproximateBit - MinScriptApproximateBit + 1;

// The range has 27 values. Adding it before the second % mends the negative remainder of C++: 26
// gives -1, -2 gives 25, and values in range stay as they are.
std::int32_t Fold(std::int64_t value) {
  const std::int64_t shifted = (value - MinScriptApproximateBit) % ApproximateRange;
  return static_cast<std::int32_t>((shifted + ApproximateRange) % ApproximateRange) + MinScriptApproximateBit;
}

// Reads "-1".."25" as written; any other text is folded by its first unit.
std::int32_t ReadApproximateBit(std::u16string_view text) {
  if (text.empty()) return MinScriptApproximateBit;
  const bool negative = text.front() == u'-';
  std::int64_t value = 0;
  std::size_t digits = 0;
  // At most six digits are read and the rest is ignored, which keeps value small. "30" folds to 3;
  // "2x" stops at the "x" and folds the code of "2", 50, to 23.
  for (std::size_t i = negative ? 1 : 0; i < text.size() && digits < 6; ++i, ++digits) {
    if (text[i] < u'0' || text[i] > u'9') return Fold(text.front());
    value = value * 10 + (text[i] - u'0');
  }
  if (digits == 0) return Fold(text.front());
  return Fold(negative ? -value : value);
}

// Turns one line into a step; units is the line as code units, bytes its raw form (UTF-8 only).
ScriptStep MakeStep(std::u16string_view units, std::string_view bytes, bool isUtf16) {
  ScriptStep step;
  std::size_t skip = 0;
  if (units.size() >= 2 && units[0] == CommandMark) {
    skip = 2;
    switch (units[1]) {
      case u'a': step.Kind = StepKind::SetApproximateBit; break;
      case u'e': step.Kind = StepKind::SwitchErrorShow; break;
      case u'c': step.Kind = StepKind::ClearVariables; break;
      case u'g': step.Kind = StepKind::ReadVariable; break;
      // With skip back at 0 the line is evaluated whole, its mark included.
      default: skip = 0; break;
    }
  }
  if (step.Kind == StepKind::SetApproximateBit) step.ApproximateBit = ReadApproximateBit(units.substr(skip));
  if (isUtf16) {
    step.Utf16 = std::u16string(units.substr(skip));
  } else {
    step.Utf8 = std::string(bytes.substr(skip));
  }
  return step;
}

// Each byte becomes one unit without decoding, so skip cuts units and bytes at the same place. The
// unsigned char step keeps byte E9 as 00E9, where a signed char would give FFE9.
std::u16string WidenBytes(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size());
  for (const char c : bytes) units += static_cast<char16_t>(static_cast<unsigned char>(c));
  return units;
}

void SplitUtf8(std::string_view text, EngineScript& script) {
  // A line end at the very end leaves one more empty line, and empty input gives a single empty
  // step.
  while (true) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    script.Steps.push_back(MakeStep(WidenBytes(line), line, false));
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

void SplitUtf16(std::u16string_view text, EngineScript& script) {
  while (true) {
    const std::size_t end = text.find(u'\0');
    script.Steps.push_back(MakeStep(text.substr(0, end), {}, true));
    if (end == std::u16string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

EngineScript ParseEngineScript(std::span<const std::uint8_t> data) {
  EngineScript script;
  script.IsUtf16 = data.size() >= 2 && data[0] == 0xFF && data[1] == 0xFE;
  if (!script.IsUtf16) {
    SplitUtf8(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), script);
    return script;
  }
  std::u16string units;
  for (std::size_t i = 2; i + 1 < data.size(); i += 2) {
    units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  }
  SplitUtf16(units, script);
  return script;
}

}  // namespace numbrel::fuzz
