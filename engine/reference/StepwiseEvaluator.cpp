/*
 * Evaluates the token stream by recursive descent, one method for each level of precedence,
 * without building a tree. Each level writes its value into the slot its caller passes and leaves
 * the tokenizer at the first token it cannot use, which the level above then examines. An ordinary
 * error is raised and the evaluation goes on with whatever the slot holds. Only groups nested too
 * deeply set abandoned_, and the levels check it after their calls so that the whole descent
 * unwinds.
 */
#include "engine/reference/StepwiseEvaluator.h"

#include "engine/reference/StepwiseLexical.h"
#include "numbrel/numbrel.h"

namespace numbrel::reference {
namespace {

// The four share one level, so "a | b & c" groups as (a | b) & c.
bool IsLogicalOperator(Delimiter d) {
  return d == Delimiter::Or || d == Delimiter::And || d == Delimiter::Xor || d == Delimiter::Eqv;
}

bool IsComparisonOperator(Delimiter d) {
  return d == Delimiter::Greater || d == Delimiter::Equal || d == Delimiter::Less ||
         d == Delimiter::GreaterEqual || d == Delimiter::LessEqual || d == Delimiter::NotEqual;
}

bool IsAdditiveOperator(Delimiter d) { return d == Delimiter::Minus || d == Delimiter::Plus; }

bool IsMultiplicativeOperator(Delimiter d) {
  return d == Delimiter::Divide || d == Delimiter::Times || d == Delimiter::IntDivide ||
         d == Delimiter::Modulo;
}

bool IsPowerOperator(Delimiter d) { return d == Delimiter::Power; }

}  // namespace

double StepwiseEvaluator::Evaluate() {
  double slot = 0;
  EvalComma(slot);
  return slot;
}

// comma := assignment { "," assignment }
// The value is the last item's; the items' 15-digit values become the argument list.
void StepwiseEvaluator::EvalComma(double& slot) {
  EvalAssignment(slot);
  if (abandoned_) return;
  std::vector<double>& items = context_.OpenItems;
  // OpenItems serves as a stack for nested lists, and first marks where this one begins. In
  // "1,(2,3),4" the inner list starts at 1, hands over 2 and 3, and cuts the stack back to the
  // outer 1.
  const std::size_t first = items.size();
  items.push_back(slot);
  double right = 0;
  while (tokens_.CurrentDelimiter() == Delimiter::Comma) {
    double left = slot;
    tokens_.NextToken();
    EvalAssignment(right);
    if (abandoned_) return;
    ApplyBinaryOperator(Delimiter::Comma, left, right);
    slot = left;
    items.push_back(slot);
  }
  // A single item makes a list of one. An outer list is assigned after the lists inside it and so
  // replaces them.
  context_.Arguments.Assign(items.data() + first, items.data() + items.size());
  context_.HasArgumentList = true;
  items.resize(first);
}

// assignment := variable "=" logical | logical
void StepwiseEvaluator::EvalAssignment(double& slot) {
  StepwiseTokenizer& tokens = tokens_;
  if (tokens.CurrentTokenType() == TokenType::Variable) {
    // Only the token after the variable tells an assignment from an expression. The name is copied
    // for putting it back, and the index, unlike a reference, stays valid when the table's vector
    // grows.
    const std::u16string name(tokens.CurrentToken());
    const std::size_t index = tokens.CurrentVariable();
    tokens.NextToken();
    if (tokens.CurrentDelimiter() == Delimiter::Assign) {
      tokens.NextToken();
      // The right side is a logical, so assignments do not chain: "a=b=1" gives a the value of b
      // and leaves the second "=" over as a syntax error.
      EvalLogical(slot);
      if (!abandoned_) context_.Variables[index].Value = slot;
      return;
    }
    tokens.PutBackVariable(name);
  }
  EvalLogical(slot);
  // Catches "=" after something other than a lone variable, as in "a+1=2".
  if (!abandoned_ && tokens.CurrentDelimiter() == Delimiter::Assign) Raise(EvalErrorCode::Syntax);
}

// The shape of every binary level: next { operator next }, associating to the left.
template <void (StepwiseEvaluator::*Next)(double&), bool (*IsOperator)(Delimiter)>
void StepwiseEvaluator::EvalLeftAssociative(double& slot) {
  (this->*Next)(slot);
  // Declared outside the loop, so an operand that fails leaves the previous one in place: "2+3+"
  // raises Syntax and then applies the second "+" to 5 and 3.
  double right = 0;
  while (!abandoned_ && IsOperator(tokens_.CurrentDelimiter())) {
    // Saved now, because reading the right operand moves the tokenizer on.
    const Delimiter op = tokens_.CurrentDelimiter();
    double left = slot;
    tokens_.NextToken();
    (this->*Next)(right);
    if (abandoned_) return;
    ApplyBinaryOperator(op, left, right);
    slot = left;
  }
}

// logical := comparison { ("|" | "&" | "!" | "~") comparison }
void StepwiseEvaluator::EvalLogical(double& slot) {
  EvalLeftAssociative<&StepwiseEvaluator::EvalComparison, IsLogicalOperator>(slot);
}

// comparison := additive { (">" | "==" | "<" | ">=" | "<=" | "<>") additive }
void StepwiseEvaluator::EvalComparison(double& slot) {
  EvalLeftAssociative<&StepwiseEvaluator::EvalAdditive, IsComparisonOperator>(slot);
}

// additive := multiplicative { ("-" | "+") multiplicative }
void StepwiseEvaluator::EvalAdditive(double& slot) {
  EvalLeftAssociative<&StepwiseEvaluator::EvalMultiplicative, IsAdditiveOperator>(slot);
}

// multiplicative := power { ("/" | "*" | "\" | "%") power }
void StepwiseEvaluator::EvalMultiplicative(double& slot) {
  EvalLeftAssociative<&StepwiseEvaluator::EvalPower, IsMultiplicativeOperator>(slot);
}

// power := unary { "^" unary }   (to the left: 2^3^2 is 64)
void StepwiseEvaluator::EvalPower(double& slot) {
  // Signs belong to the operands, so "-2^2" is (-2)^2, which is 4, and "2^-1" needs no
  // parentheses.
  EvalLeftAssociative<&StepwiseEvaluator::EvalUnary, IsPowerOperator>(slot);
}

// unary := { "+" | "-" } call
void StepwiseEvaluator::EvalUnary(double& slot) {
  StepwiseTokenizer& tokens = tokens_;
  // Signs cancel in pairs: "--3" is 3 and "-+3" is -3.
  bool negate = false;
  while (tokens.CurrentDelimiter() == Delimiter::Minus || tokens.CurrentDelimiter() == Delimiter::Plus) {
    if (tokens.CurrentDelimiter() == Delimiter::Minus) negate = !negate;
    tokens.NextToken();
  }
  EvalFunctionCall(slot);
  if (!abandoned_ && negate) slot = -slot;
}

// call := primary [ function primary ]
void StepwiseEvaluator::EvalFunctionCall(double& slot) {
  // When the call starts with the function's name, this reads nothing and leaves the token for the
  // test below.
  EvalPrimary(slot);
  StepwiseTokenizer& tokens = tokens_;
  if (abandoned_ || tokens.CurrentTokenType() != TokenType::Function) return;
  const FunctionId function = tokens.CurrentFunction();
  tokens.NextToken();
  // The argument is one primary, so the function binds tighter than "^": in "sin 2^2" the sine is
  // squared.
  EvalPrimary(slot);
  if (!abandoned_) ApplyFunction(context_, function, slot);
}

// primary := "(" comma ")" | operand
void StepwiseEvaluator::EvalPrimary(double& slot) {
  StepwiseTokenizer& tokens = tokens_;
  if (tokens.CurrentDelimiter() != Delimiter::Open) {
    EvalOperand(slot);
    return;
  }
  // Each group descends through all the levels again, so this limit bounds the use of the call
  // stack.
  if (depth_ == MaxGroupDepth) {
    // Too deep to evaluate: give up on the whole expression at once.
    Raise(EvalErrorCode::Overflow);
    abandoned_ = true;
    return;
  }
  ++depth_;
  // The group works on a copy, so slot changes only once the group has been evaluated without
  // being abandoned.
  double group = slot;
  tokens.NextToken();
  EvalComma(group);
  --depth_;
  if (abandoned_) return;
  slot = group;
  if (tokens.CurrentDelimiter() == Delimiter::Close) {
    tokens.NextToken();
  } else {
    // A missing ")" does not discard the group's value; the error is recorded and the evaluation
    // goes on.
    Raise(EvalErrorCode::Parenthesis);
  }
}

// operand := number | variable
void StepwiseEvaluator::EvalOperand(double& slot) {
  StepwiseTokenizer& tokens = tokens_;
  switch (tokens.CurrentTokenType()) {
    case TokenType::Number: {
      const Converted<double> number = ReadNumber(tokens.CurrentToken());
      // The token is not consumed and slot keeps its value. After a lone number that overflows,
      // the check for text left over therefore adds Syntax behind Overflow.
      if (!number.Ok()) {
        Raise(number.Status == ConversionStatus::Overflow ? EvalErrorCode::Overflow : EvalErrorCode::Unknown);
        return;
      }
      slot = number.Value;
      tokens.NextToken();
      return;
    }
    case TokenType::Variable:
      slot = context_.Variables[tokens.CurrentVariable()].Value;
      tokens.NextToken();
      return;
    case TokenType::Function:
      // Not an error here: EvalFunctionCall looks at this token next.
      return;
    default:
      // Reached when an operand is due but a delimiter or the end of the text stands there.
      Raise(EvalErrorCode::Syntax);
      return;
  }
}

}  // namespace numbrel::reference
