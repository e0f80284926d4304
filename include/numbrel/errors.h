#pragma once
// The error codes of an evaluation and their messages, in the engine's own Chinese and in
// English. Included by numbrel/numbrel.h.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace numbrel {

/// The ten error codes an evaluation can raise. The numeric values are part of the public
/// interface (hosts read them through ErrorNumber and FirstErrorCode) and never change.
enum class EvalErrorCode : std::int16_t {
  /// 0: the expression is not well formed: no operand where one must stand, "=" after something
  /// that is not a variable, juxtaposed groups such as ")(", a name glued to a parenthesis, or
  /// text left over after the whole expression.
  Syntax = 0,
  /// 1: "(" and ")" do not pair up: unequal counts, or a group not closed where it must be.
  Parenthesis = 1,
  /// 2: the line is empty or holds spaces only, or nothing is left of it to evaluate.
  Empty = 2,
  /// 3: the tokenizer met a character that can begin no token.
  UnrecognizedCharacter = 3,
  /// 4: a name begins with a digit, such as "1x", or a function is called in an engine built
  /// without functions.
  UndefinedIdentifier = 4,
  /// 5: an operand or function argument outside its domain: division by zero, the logarithm of
  /// a number that is not positive, a malformed scientific literal, a wrong argument count of a
  /// host function, a host function that reports a failure.
  InvalidArgument = 5,
  /// 6: a value beyond the range of a double or of a 32-bit integer, an arithmetic or function
  /// step whose result is not a number (infinity minus infinity, the cosine of an infinity), or
  /// nesting too deep to evaluate.
  Overflow = 6,
  /// 7: a reserved constant is assigned to, or "inf" or "eps" is used at all.
  ConstantAssignment = 7,
  /// 8: a malformed name: a space or "." inside it, a character other than a letter, digit or
  /// "_", or no letter at all.
  BadName = 8,
  /// 9: any other failure of a primitive operation, such as a text that is not a number.
  Unknown = 9,
};

inline constexpr std::size_t EvalErrorCodeCount = 10;

/// The languages of the messages. Chinese is the engine's default everywhere.
enum class MessageLanguage : std::uint8_t { Chinese, English };

/// The message of each code in Chinese, indexed by its numeric value: the texts of the message
/// box, character for character (the first three end with a space).
inline constexpr std::array<std::u16string_view, EvalErrorCodeCount> EvalErrorMessages = {
    u"表达式语法错误! ",
    u"括号不配对! ",
    u"表达式不可为空或全为空格(没有输入表达式)! ",
    u"表达式中出现了无法识别的标识符!",
    u"发现未定义过的函数或变量的标识符错误!",
    u"函数自变量参数(或运算符的操作数)无效或错误!",
    u"溢出! 数值已超出范围!",
    u"不可对系统定义的常量赋值!",
    u"标识符命名错误!",
    u"未知错误!!",
};

/// The same messages in English.
inline constexpr std::array<std::u16string_view, EvalErrorCodeCount> EnglishEvalErrorMessages = {
    u"Syntax error in the expression!",
    u"The parentheses do not pair up!",
    u"The expression must not be empty or all spaces (no expression was entered)!",
    u"The expression holds a character that cannot be recognized!",
    u"An identifier names no defined function or variable!",
    u"A function argument (or an operand of an operator) is invalid or wrong!",
    u"Overflow! The value is out of range!",
    u"A constant of the system cannot be assigned to!",
    u"An identifier is not a well-formed name!",
    u"Unknown error!!",
};

static_assert(EvalErrorMessages.size() == static_cast<std::size_t>(EvalErrorCode::Unknown) + 1,
              "every error code needs its message");

/// Returns the message of code in language.
constexpr std::u16string_view EvalErrorMessage(EvalErrorCode code,
                                               MessageLanguage language = MessageLanguage::Chinese) {
  const auto index = static_cast<std::size_t>(code);
  return language == MessageLanguage::English ? EnglishEvalErrorMessages[index] : EvalErrorMessages[index];
}

/// The caption of the message box of a newly placed control, in each language.
inline constexpr std::u16string_view DefaultErrorWindowCaption = u"[云舟表达式求值控件]发现错误：(";
inline constexpr std::u16string_view EnglishDefaultErrorWindowCaption = u"[Numbrel expression evaluator] An error was found :(";

/// Returns the caption of a newly placed control in language.
constexpr std::u16string_view DefaultCaption(MessageLanguage language) {
  return language == MessageLanguage::English ? EnglishDefaultErrorWindowCaption : DefaultErrorWindowCaption;
}

/// The two labels of the message box text: "错误号：" code CR LF "错误信息：" message.
constexpr std::u16string_view ErrorNumberLabel(MessageLanguage language) {
  return language == MessageLanguage::English ? std::u16string_view(u"Error number: ") : std::u16string_view(u"错误号：");
}
constexpr std::u16string_view ErrorMessageLabel(MessageLanguage language) {
  return language == MessageLanguage::English ? std::u16string_view(u"Error message: ") : std::u16string_view(u"错误信息：");
}
/// The label a host may put before an error's detail, on a line of its own after the message.
constexpr std::u16string_view ErrorDetailLabel(MessageLanguage language) {
  return language == MessageLanguage::English ? std::u16string_view(u"Error at: ") : std::u16string_view(u"错误位置：");
}

}  // namespace numbrel
