#pragma once
// The rewriting of an expression line read literally: six steps, one after the other, each
// step restarting its scan after every replacement, the character tests written out from the
// lexical tables' texts. Slow and plain on purpose: it is the yardstick that the engine's front
// end is compared with, and shares none of its tables or scanners.

#include <string>
#include <string_view>

#include "engine/EvalError.h"

namespace numbrel::reference {

/// The tables of the language as the texts of braced entries that its lookups search.
inline constexpr std::u16string_view OperatorList =
    u"{=},{,},{+},{-},{*},{/},{\\},{%},{^},{==},{>},{<},{>=},{<=},{<>},{(},{)},{&},{|},{!},{~}";
inline constexpr std::u16string_view ConstantList = u"{true},{false},{e},{pi},{inf},{eps}";

/// Returns true when "{" + name + "}" is an entry of the function names or aliases.
bool IsFunctionName(std::u16string_view name);
/// An ASCII letter or "_".
bool IsNameStart(char16_t c);
/// A digit or ".".
bool IsNumberStart(char16_t c);
/// One of the seventeen one-character entries of OperatorList, TAB, NUL, LF or CR.
bool IsTokenEnd(char16_t c);
/// An optional sign, digits with at most one "." and at least one digit, an optional exponent
/// ("e" or "E", an optional sign, digits), with optional spaces around it all.
bool IsNumericText(std::u16string_view text);

/// Expands the scientific literals of s in place: trims s, lower-cases it, and writes each
/// mantissa "e" exponent as mantissa "*(10^" exponent ")". A malformed literal raises code 5
/// and stops the expansion there.
void ExpandScientificNotation(std::u16string& s, ErrorSink& errors);

/// Rewrites text into the canonical form the tokenizer reads; the first error of the checks
/// is raised and ends the rewriting with the empty text.
std::u16string RewriteExpression(std::u16string_view text, ErrorSink& errors);

}  // namespace numbrel::reference
