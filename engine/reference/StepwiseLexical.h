#pragma once
// The lexical tables of the language as the texts of braced entries that its lookups search,
// and the character tests and number form written out from them: the reference's own reading
// of the language. Nothing here comes from the engine's lexical core, so that a change there
// shows as a difference from these.

#include <string>
#include <string_view>

#include "engine/Converted.h"
#include "engine/TokenKinds.h"

namespace numbrel::reference {

inline constexpr std::u16string_view OperatorList =
    u"{=},{,},{+},{-},{*},{/},{\\},{%},{^},{==},{>},{<},{>=},{<=},{<>},{(},{)},{&},{|},{!},{~}";
inline constexpr std::u16string_view FunctionNameList =
    u"{round},{iif},{perm},{comb},{fac},{short},{mean},{cov},{std},{prod},{max},{min},{sum},"
    u"{not},{angtorad},{radtoang},{sh},{ch},{th},{arsh},{arch},{arth},{arcsin},{arccos},"
    u"{arctan},{arccot},{sin},{cos},{tan},{cot},{abs},{exp},{sgn},{sqr},{int},{fix},{lg},{ln},"
    u"{arcsec},{arccsc},{sec},{csc},{rnd}";
inline constexpr std::u16string_view FunctionAliasList =
    u"{permutation},{combination},{hsin},{hcos},{htan},{harcsin},{harccos},{harctan},{log},"
    u"{sqrt},{tg},{average},{product},{factorial},{ator},{rtoa}";
inline constexpr std::u16string_view ConstantList = u"{true},{false},{e},{pi},{inf},{eps}";

/// Returns true when part occurs anywhere in text.
bool TextContains(std::u16string_view part, std::u16string_view text);
/// Returns "{" + key + "}".
std::u16string Braced(std::u16string_view key);

/// Returns true when "{" + name + "}" is an entry of the function names or aliases.
bool IsFunctionName(std::u16string_view name);
/// An ASCII letter or "_".
bool IsNameStart(char16_t c);
/// A digit or ".".
bool IsNumberStart(char16_t c);
/// A digit.
bool IsDigitCharacter(char16_t c);
/// One of the seventeen one-character entries of OperatorList, TAB, NUL, LF or CR.
bool IsTokenEnd(char16_t c);
/// Returns true when "{" + token + "}" is an entry of OperatorList.
bool IsDelimiterText(std::u16string_view token);
/// An optional sign, digits with at most one "." and at least one digit, an optional exponent
/// ("e" or "E", an optional sign, digits), with optional spaces around it all.
bool IsNumericText(std::u16string_view text);

/// The delimiter an entry of OperatorList stands for, None for any other text.
Delimiter DelimiterOf(std::u16string_view token);
/// The function a name denotes by its place in the function name list; Alias for an alias.
FunctionId FunctionOf(std::u16string_view name);

/// Reads a number text of the form IsNumericText accepts with the standard library's decimal
/// reader (std::from_chars, or strtod where the library lacks it, engine/FloatChars.h): the
/// nearest double, Overflow beyond the range (the infinity of its sign), Failure for any text
/// of another form.
Converted<double> ReadNumber(std::u16string_view text);

}  // namespace numbrel::reference
