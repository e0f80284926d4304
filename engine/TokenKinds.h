#pragma once
// The kinds of token, delimiter and function that the engine's parts hand one another: the
// tokenizer and evaluator, the function library, and the reference evaluation that the tests
// compare the engine with. Only names for things; how a text is read into them is the lexical
// core's (engine/Lexical.h).

#include <cstddef>
#include <cstdint>

namespace numbrel {

/// Type codes of the current token.
enum class TokenType : std::int16_t {
  None = 0,         ///< no token: the text is used up, or its first character is unrecognized
  Delimiter = 101,  ///< an operator, the comma or a parenthesis
  Function = 102,   ///< a function name
  Number = 103,     ///< a numeric literal: a digit or "." and everything up to the next token end
  Variable = 104,   ///< any other name
};

/// The 43 functions, in the order of the language's function name table.
enum class FunctionId : std::uint8_t {
  Round, Iif, Perm, Comb, Fac, Short, Mean, Cov, Std, Prod, Max, Min, Sum, Not,
  AngToRad, RadToAng, Sh, Ch, Th, Arsh, Arch, Arth, Arcsin, Arccos, Arctan, Arccot,
  Sin, Cos, Tan, Cot, Abs, Exp, Sgn, Sqr, Int, Fix, Lg, Ln, Arcsec, Arccsc, Sec, Csc, Rnd,
  /// An alias name that reached the tokenizer unreplaced; it names no function.
  Alias,
};

/// The delimiters, for switching on a token without comparing texts.
enum class Delimiter : std::uint8_t {
  None, Assign, Comma, Plus, Minus, Times, Divide, IntDivide, Modulo, Power, Equal, Greater,
  Less, GreaterEqual, LessEqual, NotEqual, Open, Close, And, Or, Xor, Eqv,
};

/// How many delimiters there are, None included.
inline constexpr std::size_t DelimiterCount = static_cast<std::size_t>(Delimiter::Eqv) + 1;

}  // namespace numbrel
