#pragma once
// The lexical tables of the expression language and the character tests shared by the
// tokenizer, the rewriting and the variable table.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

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

inline constexpr std::array<std::u16string_view, 43> FunctionNames = {
    u"round", u"iif", u"perm", u"comb", u"fac", u"short", u"mean", u"cov", u"std", u"prod",
    u"max", u"min", u"sum", u"not", u"angtorad", u"radtoang", u"sh", u"ch", u"th", u"arsh",
    u"arch", u"arth", u"arcsin", u"arccos", u"arctan", u"arccot", u"sin", u"cos", u"tan", u"cot",
    u"abs", u"exp", u"sgn", u"sqr", u"int", u"fix", u"lg", u"ln", u"arcsec", u"arccsc", u"sec",
    u"csc", u"rnd"};
static_assert(FunctionNames.size() == static_cast<std::size_t>(FunctionId::Alias),
              "one name per function, in enum order");

inline constexpr std::array<std::u16string_view, 16> FunctionAliases = {
    u"permutation", u"combination", u"hsin", u"hcos", u"htan", u"harcsin", u"harccos",
    u"harctan", u"log", u"sqrt", u"tg", u"average", u"product", u"factorial", u"ator", u"rtoa"};

/// Returns the name of a function.
constexpr std::u16string_view FunctionName(FunctionId id) {
  return id == FunctionId::Alias ? std::u16string_view{} : FunctionNames[static_cast<std::size_t>(id)];
}

/// Returns the function that name denotes exactly (case-sensitive): one of the 43 names, Alias
/// for one of the 16 aliases, nothing for any other text.
std::optional<FunctionId> LookupFunction(std::u16string_view name);

/// Returns true when name equals a function name or alias exactly.
inline bool IsFunctionName(std::u16string_view name) { return LookupFunction(name).has_value(); }

/// Returns true for an ASCII letter or "_".
constexpr bool IsNameStart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

/// Returns true for an ASCII digit or ".".
constexpr bool IsNumberStart(char16_t c) { return (c >= u'0' && c <= u'9') || c == u'.'; }

/// Returns true for an ASCII digit.
constexpr bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

/// Returns true for the seventeen one-character delimiters "=,+-*/\%^><()&|!~".
constexpr bool IsSingleDelimiter(char16_t c) {
  switch (c) {
    case u'=': case u',': case u'+': case u'-': case u'*': case u'/': case u'\\': case u'%':
    case u'^': case u'>': case u'<': case u'(': case u')': case u'&': case u'|': case u'!':
    case u'~':
      return true;
    default:
      return false;
  }
}

/// Returns true when first and second form one of the two-character delimiters "==", ">=",
/// "<=" and "<>".
constexpr bool IsDoubleDelimiter(char16_t first, char16_t second) {
  return (first == u'=' && second == u'=') || (first == u'>' && second == u'=') ||
         (first == u'<' && (second == u'=' || second == u'>'));
}

/// Returns true for a character that ends a name or number: a one-character delimiter, TAB,
/// NUL, LF or CR. A space is no token end.
constexpr bool IsTokenEnd(char16_t c) {
  return IsSingleDelimiter(c) || c == u'\t' || c == u'\0' || c == u'\n' || c == u'\r';
}

/// Returns true when name is one of the six constants "true", "false", "e", "pi", "inf", "eps".
constexpr bool IsConstantName(std::u16string_view name) {
  return name == u"true" || name == u"false" || name == u"e" || name == u"pi" || name == u"inf" ||
         name == u"eps";
}

}  // namespace numbrel
