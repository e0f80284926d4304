#pragma once
// The input format of the engine fuzz target: a sheet of lines, some of which are commands
// that change the engine's settings between evaluations.
//
// An input that starts with the UTF-16LE byte-order mark FF FE is UTF-16: its code units are
// read little-endian (a last odd byte is dropped) and the lines are passed to the UTF-16 entry.
// Any other input is read as bytes and its lines are passed to the UTF-8 entry unchanged, valid
// UTF-8 or not. UTF-8 lines end at LF, UTF-16 lines at U+0000, so that between them the two
// cover lines holding either character; a CR stays in its line. A line whose first unit is U+0001 is
// a command, named by its second unit:
// - "a" + number: ApproximateBit := the number, folded into -1..25 (anything else there is
//   folded by its first unit);
// - "e": ErrorShowEnabled is switched over;
// - "c": ClearVarList;
// - "g" + name: GetVariableValue(name).
// Every other line, and a command line with another letter, is evaluated. A plain text sheet
// is therefore a valid input as it stands.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace numbrel::fuzz {

enum class StepKind : std::uint8_t { Evaluate, SetApproximateBit, SwitchErrorShow, ClearVariables, ReadVariable };

/// One step of a script. Text holds the line or the variable name: raw bytes in Utf8 (UTF-8
/// scripts) or code units in Utf16 (UTF-16 scripts).
struct ScriptStep {
  StepKind Kind = StepKind::Evaluate;
  std::string Utf8;
  std::u16string Utf16;
  std::int32_t ApproximateBit = -1;
};

struct EngineScript {
  bool IsUtf16 = false;
  std::vector<ScriptStep> Steps;
};

/// Decodes a fuzz input; every byte sequence is a valid script.
EngineScript ParseEngineScript(std::span<const std::uint8_t> data);

/// The smallest and largest ApproximateBit a script sets: beyond the 0..22 places of rounding
/// on both sides.
inline constexpr std::int32_t MinScriptApproximateBit = -1;
inline constexpr std::int32_t MaxScriptApproximateBit = 25;

}  // namespace numbrel::fuzz
