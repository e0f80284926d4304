#include "engine/PlainArithmetic.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "engine/Conversions.h"
#include "engine/Lexical.h"
#include "engine/Power.h"

namespace numbrel {
namespace {

// The characters of a plain arithmetic line; everything else sends the line to the full path.
enum class Kind : std::uint8_t { Other, Space, Digit, Point, Plus, Minus, Times, Divide, Power, Open, Close };

constexpr Kind KindOfDelimiter(Delimiter d) {
  switch (d) {
    case Delimiter::Plus: return Kind::Plus;
    case Delimiter::Minus: return Kind::Minus;
    case Delimiter::Times: return Kind::Times;
    case Delimiter::Divide: return Kind::Divide;
    case Delimiter::Power: return Kind::Power;
    case Delimiter::Open: return Kind::Open;
    case Delimiter::Close: return Kind::Close;
    default: return Kind::Other;
  }
}

// The character table and the delimiter list, in the form this reader switches on.
constexpr std::array<Kind, 128> BuildKinds() {
  std::array<Kind, 128> kinds{};
  for (std::size_t c = 0; c < kinds.size(); ++c) {
    const std::uint8_t bits = lexclass::Table[c];
    if ((bits & lexclass::Space) != 0) {
      kinds[c] = Kind::Space;
    } else if ((bits & lexclass::Digit) != 0) {
      kinds[c] = Kind::Digit;
    } else if ((bits & lexclass::Point) != 0) {
      kinds[c] = Kind::Point;
    } else {
      kinds[c] = KindOfDelimiter(lexclass::Delimiters[c]);
    }
  }
  return kinds;
}

constexpr std::array<Kind, 128> Kinds = BuildKinds();

constexpr Kind KindOf(char16_t c) { return c < 128 ? Kinds[c] : Kind::Other; }

// How tightly each operator binds, by Kind; a group's mark binds least, so nothing reduces
// past it.
constexpr std::array<int, 11> Precedences = {0, 0, 0, 0, 1, 1, 2, 2, 3, 0, 0};
static_assert(Precedences[static_cast<std::size_t>(Kind::Power)] == 3 &&
              Precedences[static_cast<std::size_t>(Kind::Minus)] == 1);

constexpr int Precedence(Kind op) { return Precedences[static_cast<std::size_t>(op)]; }
constexpr bool IsSign(Kind kind) { return kind == Kind::Plus || kind == Kind::Minus; }

// Deeper lines are left to the full path, which has its own limit.
constexpr int MaxDepth = 64;
// Each open group holds at most one pending operator per precedence and one value more.
constexpr std::size_t StackRoom = 4 * (MaxDepth + 2);

// The operators' arithmetic; every case in which the evaluator raises an error is refused.
// The four common operators are all computed and one result taken, since which one a line
// asks for is too random to guess.
inline bool Apply(Kind op, double& left, double right, bool rounding, int places) {
  double result = 0;
  if (op == Kind::Power) [[unlikely]] {
    if (left == 0 && right < 0) return false;
    result = Power(left, right);
  } else {
    if ((op == Kind::Divide) & (right == 0)) [[unlikely]] return false;
    const std::array<double, 4> results = {left + right, left - right, left * right, left / right};
    result = results[static_cast<std::size_t>(op) - static_cast<std::size_t>(Kind::Plus)];
  }
  // Not beyond the range, and not NaN.
  if (!(std::fabs(result) <= std::numeric_limits<double>::max())) return false;
  left = rounding ? RoundDecimal(result, places) : result;
  return true;
}
static_assert(static_cast<int>(Kind::Divide) - static_cast<int>(Kind::Plus) == 3 &&
              static_cast<int>(Kind::Minus) - static_cast<int>(Kind::Plus) == 1 &&
              static_cast<int>(Kind::Times) - static_cast<int>(Kind::Plus) == 2);

// Reads digits with at most one "." and at least one digit from p on, as the literal
// conversion reads them, and leaves p after them. Returns false for anything else.
inline bool ReadNumber(const char16_t*& p, const char16_t* end, double& number) {
  const char16_t* const begin = p;
  const DecimalRun run = ScanDecimalRun(p, end);
  p += run.Length;
  if (run.Digits == 0 || (p != end && *p == u'.')) return false;
  if (IsShortDecimal(run)) {
    number = ShortDecimalValue(run);
    return true;
  }
  const Converted<double> converted = TextToNumber(std::u16string_view(begin, run.Length));
  number = converted.Value;
  return converted.Ok();
}

// One pass with an operator stack. It alternates between an operand with its signs and what
// follows an operand: an operator, a group's end or the end of the text. The state lives in
// locals so that it stays in registers.
bool Calculate(std::u16string_view text, std::int32_t approximateBit, double& value) {
  const bool rounding = IsRoundingOn(approximateBit);
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  // The stacks are written before they are read; they are left uninitialized on purpose.
  std::array<double, StackRoom> values;
  std::array<Kind, StackRoom> ops;
  std::array<bool, MaxDepth + 1> negatedGroups;
  std::size_t valueCount = 0;
  std::size_t opCount = 0;
  std::size_t depth = 0;
  // Every operator binds to the left: those pending at its precedence or above are done first.
  const auto reduce = [&](int precedence) {
    while (opCount > 0 && Precedence(ops[opCount - 1]) >= precedence) {
      if (valueCount < 2) return false;
      const double right = values[--valueCount];
      if (!Apply(ops[--opCount], values[valueCount - 1], right, rounding, approximateBit)) return false;
    }
    return true;
  };
  const auto next = [&] {
    while (p != end && *p == u' ') ++p;
    return p != end ? KindOf(*p) : Kind::Other;
  };
  bool groupStart = true;
  for (;;) {
    // An operand. At the start of the text or of a group a sign is the operator after an
    // implied "0", as the rewriting writes it.
    Kind kind = next();
    if (groupStart && kind != Kind::Other && TakesImpliedZero(*p, u'(')) {
      if (valueCount == StackRoom || opCount == StackRoom) return false;
      values[valueCount++] = 0;
      ops[opCount++] = kind;
      ++p;
      kind = next();
    }
    bool negate = false;
    while (IsSign(kind)) {
      negate = negate != (kind == Kind::Minus);
      ++p;
      kind = next();
    }
    if (kind == Kind::Open) {
      if (depth == MaxDepth || opCount == StackRoom) return false;
      ++p;
      negatedGroups[depth++] = negate;
      ops[opCount++] = Kind::Open;
      groupStart = true;
      continue;
    }
    double number = 0;
    if ((kind != Kind::Digit && kind != Kind::Point) || !ReadNumber(p, end, number) ||
        valueCount == StackRoom) {
      return false;
    }
    values[valueCount++] = negate ? -number : number;
    // What follows: the ends of groups, then an operator or the end.
    for (kind = next(); kind == Kind::Close; kind = next()) {
      // A group's value is complete at its ")"; a sign before the group applies to it then.
      if (depth == 0 || !reduce(1)) return false;
      ++p;
      --opCount;
      if (negatedGroups[--depth]) values[valueCount - 1] = -values[valueCount - 1];
    }
    if (p == end) break;
    const int precedence = Precedence(kind);
    if (precedence == 0 || !reduce(precedence) || opCount == StackRoom) return false;
    ops[opCount++] = kind;
    ++p;
    groupStart = false;
  }
  if (depth != 0 || !reduce(1) || valueCount != 1) return false;
  value = values[0];
  return true;
}

}  // namespace

bool TryEvaluatePlainArithmetic(std::u16string_view text, std::int32_t approximateBit, double& value) {
  return Calculate(text, approximateBit, value);
}

}  // namespace numbrel
