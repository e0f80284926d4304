#pragma once
// The expression errors of the engine: their codes, their messages and the sink they are
// reported to.

#include <array>
#include <cstdint>
#include <string_view>

namespace numbrel {

/// The ten error codes an evaluation can raise. The numeric values are part of the public
/// interface (hosts read them through ErrorNumber) and never change.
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
  /// 4: a name begins with a digit, such as "1x".
  UndefinedIdentifier = 4,
  /// 5: an operand or function argument outside its domain: division by zero, the logarithm of
  /// a number that is not positive, a malformed scientific literal, a wrong argument count.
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

/// The message of each code, indexed by its numeric value.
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
static_assert(EvalErrorMessages.size() == static_cast<std::size_t>(EvalErrorCode::Unknown) + 1,
              "every error code needs its message");

/// Returns the message of code.
constexpr std::u16string_view EvalErrorMessage(EvalErrorCode code) {
  return EvalErrorMessages[static_cast<std::size_t>(code)];
}

/// Where the stages of an evaluation report their errors. Reporting never stops the caller:
/// each stage decides itself whether to go on.
class ErrorSink {
 public:
  virtual void RaiseEvalError(EvalErrorCode code) = 0;

 protected:
  ~ErrorSink() = default;
};

}  // namespace numbrel
