#include "engine/PlainArithmetic.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "engine/Conversions.h"

namespace numbrel {
namespace {

// The characters of a plain arithmetic line; everything else sends the line to the full path.
enum class Kind : std::uint8_t { Other, Space, Digit, Point, Plus, Minus, Times, Divide, Power, Open, Close };

constexpr std::array<Kind, 128> BuildKinds() {
  std::array<Kind, 128> kinds{};
  kinds[' '] = Kind::Space;
  for (char c = '0'; c <= '9'; ++c) kinds[static_cast<std::size_t>(c)] = Kind::Digit;
  kinds['.'] = Kind::Point;
  kinds['+'] = Kind::Plus;
  kinds['-'] = Kind::Minus;
  kinds['*'] = Kind::Times;
  kinds['/'] = Kind::Divide;
  kinds['^'] = Kind::Power;
  kinds['('] = Kind::Open;
  kinds[')'] = Kind::Close;
  return kinds;
}

constexpr std::array<Kind, 128> Kinds = BuildKinds();

constexpr Kind KindOf(char16_t c) { return c < 128 ? Kinds[c] : Kind::Other; }

// How tightly each operator binds; a group's mark binds least, so nothing reduces past it.
constexpr int Precedence(Kind op) {
  switch (op) {
    case Kind::Plus:
    case Kind::Minus: return 1;
    case Kind::Times:
    case Kind::Divide: return 2;
    case Kind::Power: return 3;
    default: return 0;
  }
}

// Exact powers of ten, for literals of at most 15 digits.
constexpr std::array<double, 16> PowersOfTen = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Deeper lines are left to the full path, which has its own limit.
constexpr int MaxDepth = 64;
// Each open group holds at most one pending operator per precedence and one value more.
constexpr std::size_t StackRoom = 4 * (MaxDepth + 2);

class PlainCalculator {
 public:
  PlainCalculator(std::u16string_view text, std::int32_t approximateBit)
      : text_(text), rounding_(IsRoundingOn(approximateBit)), places_(approximateBit) {}

  bool Run(double& value);

 private:
  bool Operand(bool groupStart);
  bool Number(bool negate);
  bool OpenGroup(bool negate);
  bool CloseGroup();
  bool Operator(Kind op);
  bool Reduce(int precedence);
  bool Apply(Kind op, double& left, double right) const;
  bool PushValue(double v) {
    if (values_ == StackRoom) return false;
    value_[values_++] = v;
    return true;
  }
  void SkipSpaces() {
    while (i_ < text_.size() && text_[i_] == u' ') ++i_;
  }
  Kind Peek() const { return i_ < text_.size() ? KindOf(text_[i_]) : Kind::Other; }

  std::u16string_view text_;
  std::size_t i_ = 0;
  bool rounding_;
  int places_;
  std::array<double, StackRoom> value_{};
  std::size_t values_ = 0;
  std::array<Kind, StackRoom> op_{};
  std::size_t ops_ = 0;
  std::array<bool, MaxDepth + 1> groupNegated_{};
  int depth_ = 0;
};

// Alternates between an operand and what follows it: an operator, a group's end or the end.
bool PlainCalculator::Run(double& value) {
  if (!Operand(true)) return false;
  for (;;) {
    SkipSpaces();
    if (i_ == text_.size()) break;
    const Kind kind = KindOf(text_[i_]);
    bool ok = false;
    if (kind == Kind::Close) {
      ok = CloseGroup();
    } else if (Precedence(kind) != 0) {
      ++i_;
      ok = Operator(kind) && Operand(false);
    }
    if (!ok) return false;
  }
  if (!Reduce(1) || ops_ != 0 || values_ != 1) return false;
  value = value_[0];
  return true;
}

// Reads one operand with its signs. At the start of the text or of a group a sign is the
// operator after an implied "0", as the rewriting writes it.
bool PlainCalculator::Operand(bool groupStart) {
  for (;;) {
    SkipSpaces();
    const Kind kind = Peek();
    bool negate = false;
    if (groupStart && (kind == Kind::Plus || kind == Kind::Minus)) {
      ++i_;
      if (!PushValue(0) || !Operator(kind)) return false;
      groupStart = false;
      continue;
    }
    while (Peek() == Kind::Plus || Peek() == Kind::Minus || Peek() == Kind::Space) {
      if (Peek() == Kind::Minus) negate = !negate;
      ++i_;
    }
    const Kind first = Peek();
    if (first == Kind::Digit || first == Kind::Point) return Number(negate);
    if (first != Kind::Open || !OpenGroup(negate)) return false;
    groupStart = true;
  }
}

// digits with at most one "." and at least one digit, read as the literal conversion reads it.
bool PlainCalculator::Number(bool negate) {
  const std::size_t begin = i_;
  std::uint64_t mantissa = 0;
  std::size_t digits = 0;
  std::size_t point = text_.size();
  for (; i_ < text_.size(); ++i_) {
    const unsigned digit = static_cast<unsigned>(text_[i_]) - u'0';
    if (digit < 10) {
      if (++digits <= 15) mantissa = mantissa * 10 + digit;
    } else if (text_[i_] == u'.' && point == text_.size()) {
      point = i_;
    } else {
      break;
    }
  }
  if (digits == 0 || (i_ < text_.size() && text_[i_] == u'.')) return false;
  double number = 0;
  if (digits <= 15) {
    const std::size_t fraction = point == text_.size() ? 0 : i_ - point - 1;
    number = static_cast<double>(mantissa) / PowersOfTen[fraction];
  } else {
    const Converted<double> converted = TextToNumber(text_.substr(begin, i_ - begin));
    if (!converted.Ok()) return false;
    number = converted.Value;
  }
  return PushValue(negate ? -number : number);
}

bool PlainCalculator::OpenGroup(bool negate) {
  if (depth_ == MaxDepth || ops_ == StackRoom) return false;
  ++i_;
  groupNegated_[static_cast<std::size_t>(depth_++)] = negate;
  op_[ops_++] = Kind::Open;
  return true;
}

// A group's value is complete at its ")"; a sign before the group applies to it then.
bool PlainCalculator::CloseGroup() {
  if (depth_ == 0 || !Reduce(1)) return false;
  ++i_;
  --ops_;
  if (groupNegated_[static_cast<std::size_t>(--depth_)]) value_[values_ - 1] = -value_[values_ - 1];
  return true;
}

// Every operator binds to the left: those pending at its precedence or above are done first.
bool PlainCalculator::Operator(Kind op) {
  if (!Reduce(Precedence(op)) || ops_ == StackRoom) return false;
  op_[ops_++] = op;
  return true;
}

bool PlainCalculator::Reduce(int precedence) {
  while (ops_ > 0 && Precedence(op_[ops_ - 1]) >= precedence) {
    if (values_ < 2) return false;
    const double right = value_[--values_];
    if (!Apply(op_[--ops_], value_[values_ - 1], right)) return false;
  }
  return true;
}

// The operators' arithmetic; every case in which the evaluator raises an error is refused.
bool PlainCalculator::Apply(Kind op, double& left, double right) const {
  double result = 0;
  switch (op) {
    case Kind::Plus: result = left + right; break;
    case Kind::Minus: result = left - right; break;
    case Kind::Times: result = left * right; break;
    case Kind::Divide:
      if (right == 0) return false;
      result = left / right;
      break;
    default:
      if (left == 0 && right < 0) return false;
      result = std::pow(left, right);
      break;
  }
  if (!std::isfinite(result)) return false;
  left = rounding_ ? RoundDecimal(result, places_) : result;
  return true;
}

}  // namespace

bool TryEvaluatePlainArithmetic(std::u16string_view text, std::int32_t approximateBit, double& value) {
  return PlainCalculator(text, approximateBit).Run(value);
}

}  // namespace numbrel
