#include "engine/Rewrite.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "common/AsciiText.h"
#include "engine/Conversions.h"
#include "engine/HostFunctions.h"
#include "engine/Lexical.h"

namespace numbrel {
namespace {

// Word operators. A replacement puts a delimiter, which is no letter, where a whole letter run
// stood, so the runs around it stay as they were: one pass replaces every word. Every word is
// longer than its symbol, so the text is rewritten in place.
void ReplaceWordOperators(std::u16string& s) {
  char16_t* const text = s.data();
  const std::size_t size = s.size();
  std::size_t read = 0;
  std::size_t write = 0;
  while (read < size) {
    if (!IsNameStart(text[read])) {
      text[write++] = text[read++];
      continue;
    }
    std::size_t runEnd = read;
    while (runEnd < size && IsNameStart(text[runEnd])) ++runEnd;
    const char16_t symbol = WordOperatorSymbol({text + read, runEnd - read});
    if (symbol != 0) {
      text[write++] = symbol;
    } else {
      while (read < runEnd) text[write++] = text[read++];
    }
    read = runEnd;
  }
  s.resize(write);
}

// Returns true when ")" and "(" meet with nothing but spaces between them.
bool HasJuxtaposedGroups(std::u16string_view s) {
  char16_t previous = 0;
  for (const char16_t c : s) {
    if (c == u' ') continue;
    if (previous == u')' && c == u'(') return true;
    previous = c;
  }
  return false;
}

// What the tests of one item decided: an error, or the text that replaces the item (empty: the
// item stays as it is).
struct ItemOutcome {
  std::optional<EvalErrorCode> Error;
  std::u16string_view Replacement;
};

constexpr ItemOutcome Refuse(EvalErrorCode code) { return {code, {}}; }

// Returns true when a "=" follows position end and is not the first of "==".
bool IsAssignedTo(std::u16string_view s, std::size_t end) {
  return end + 1 < s.size() && s[end] == u'=' && s[end + 1] != u'=';
}

// Returns true when the item [begin, end) is directly followed by "(" or preceded by ")".
bool IsGluedToGroup(std::u16string_view s, std::size_t begin, std::size_t end) {
  return (end < s.size() && s[end] == u'(') || (begin > 0 && s[begin - 1] == u')');
}

// What one scan of an item's characters found.
struct ItemShape {
  bool HasSpace = false;
  bool HasPoint = false;
  bool AllNameCharacters = true;  // every character a letter, digit, "_" or "."
  bool HasLetter = false;         // a letter other than "_"
  bool IsPlainNumber = false;     // digits with at most one "." (a numeric text for certain)
};

ItemShape ShapeOf(std::u16string_view t) {
  // Characters outside ASCII and ASCII symbols other than the point have no class bit; they
  // count as Other. No token end stands inside an item.
  constexpr std::uint8_t Other = 128;
  std::uint8_t bits = 0;
  std::size_t points = 0;
  for (const char16_t c : t) {
    const std::uint8_t kind = lexclass::Of(c);
    bits |= kind == 0 ? Other : kind;
    points += (kind & lexclass::Point) != 0;
  }
  ItemShape result;
  result.HasSpace = (bits & lexclass::Space) != 0;
  result.HasPoint = points != 0;
  result.AllNameCharacters = (bits & Other) == 0;
  result.HasLetter = (bits & lexclass::Letter) != 0;
  result.IsPlainNumber = (bits & ~lexclass::NumberStart) == 0 && (bits & lexclass::Digit) != 0 && points <= 1;
  return result;
}

// Tests an item that begins with a letter or "_": constants, function names, variables.
ItemOutcome TestNameItem(std::u16string_view s, std::size_t begin, std::size_t end,
                         std::u16string_view t, const HostFunctionTable* hosts) {
  if (IsReservedName(t)) return Refuse(EvalErrorCode::ConstantAssignment);
  if (IsConstantName(t) && IsAssignedTo(s, end)) return Refuse(EvalErrorCode::ConstantAssignment);
  if (IsGluedToGroup(s, begin, end) && !IsFunctionName(t) && !(hosts != nullptr && hosts->Find(t))) {
    return Refuse(EvalErrorCode::Syntax);
  }
  const ItemShape shape = ShapeOf(t);
  if (shape.HasSpace) return Refuse(EvalErrorCode::BadName);
  if (shape.HasPoint || !shape.AllNameCharacters || !shape.HasLetter) {
    return Refuse(EvalErrorCode::BadName);
  }
  return {std::nullopt, NameReplacementOf(t)};
}

// Tests an item that begins with anything else: numbers, and names that begin with a digit.
// No constant, function name or replaced name begins so.
ItemOutcome TestOtherItem(std::u16string_view s, std::size_t begin, std::size_t end,
                          std::u16string_view t) {
  if (IsGluedToGroup(s, begin, end)) return Refuse(EvalErrorCode::Syntax);
  const ItemShape shape = ShapeOf(t);
  if (shape.HasSpace) return Refuse(EvalErrorCode::BadName);
  if (shape.IsPlainNumber || IsNumericText(t)) return {};
  if (shape.HasPoint || !shape.AllNameCharacters || !shape.HasLetter) {
    return Refuse(EvalErrorCode::BadName);
  }
  if (IsDigit(t.front())) return Refuse(EvalErrorCode::UndefinedIdentifier);
  return {};
}

// Tests the item [begin, end) of s in their fixed order; the first failing test decides.
ItemOutcome TestItem(std::u16string_view s, std::size_t begin, std::size_t end,
                     const HostFunctionTable* hosts) {
  const std::u16string_view t = TrimSpaces(s.substr(begin, end - begin));
  // Spaces between two delimiters, as in "1 + (2)", are skipped before the glued-group test.
  if (t.empty()) return {};
  return IsNameStart(t.front()) ? TestNameItem(s, begin, end, t, hosts) : TestOtherItem(s, begin, end, t);
}

// Items, tested in one pass. Two items always have a delimiter between them and a replacement
// changes only its own item, so every other item keeps its text and its neighbours and passes
// again whatever it passed. The replacement texts would pass too: "(-1)" and "(0)" hold numbers
// between delimiters, and the others are numbers or function names with the neighbours of the
// item they replace. Testing again from the start after each replacement changes nothing.
// The text is copied only when an item is replaced.
bool RewriteItems(std::u16string& s, ErrorSink& errors, const HostFunctionTable* hosts) {
  std::u16string out;
  std::size_t copied = 0;  // s before this position is in out, when out is in use
  std::size_t begin = 0;
  const std::size_t size = s.size();
  while (begin < size) {
    if (IsTokenEnd(s[begin])) {
      ++begin;
      continue;
    }
    std::size_t end = begin + 1;
    while (end < size && !IsTokenEnd(s[end])) ++end;
    const ItemOutcome outcome = TestItem(s, begin, end, hosts);
    if (outcome.Error) {
      errors.RaiseEvalErrorAt(*outcome.Error, TrimSpaces(std::u16string_view(s).substr(begin, end - begin)));
      return false;
    }
    if (!outcome.Replacement.empty()) {
      if (out.empty()) out.reserve(size + 16);
      out.append(s, copied, begin - copied);
      out += outcome.Replacement;
      copied = end;
    }
    begin = end;
  }
  if (copied != 0) {
    out.append(s, copied, size - copied);
    s = std::move(out);
  }
  return true;
}

// The last step in one pass: removes the spaces and TABs, then every CR LF pair of what is left
// (scanning from the left), counts the parentheses, and puts "0" before every sign that begins
// the text or follows "(" (judged on the text before any "0" is put in). Returns false when the
// parentheses do not pair up.
bool FinishText(std::u16string_view s, std::u16string& out) {
  // Blanks only shrink the text and a "0" comes before a sign now and then: start with room
  // for a few and grow when they run out, so that a long line is not held twice over.
  out.resize(s.size() + 64);
  std::size_t write = 0;
  char16_t previous = u'(';  // the kept character before the current one; "(" at the start
  bool openCr = false;       // the last kept character is a CR that a LF would pair with
  std::ptrdiff_t balance = 0;
  for (std::size_t read = 0; read < s.size(); ++read) {
    const char16_t c = s[read];
    if (c == u' ' || c == u'\t') continue;
    if (c == u'\n' && openCr) {
      // The pair goes; the character before the CR counts as the previous one again. A "0" is
      // only ever put before a sign, so the last character written is never such a "0".
      --write;
      previous = write == 0 ? u'(' : out[write - 1];
      openCr = false;
      continue;
    }
    openCr = c == u'\r';
    if (c == u'(') ++balance;
    if (c == u')') --balance;
    if (TakesImpliedZero(c, previous)) {
      if (write + (s.size() - read) + 1 > out.size()) out.resize(out.size() + out.size() / 4 + 64);
      out[write++] = u'0';
    }
    out[write++] = c;
    previous = c;
  }
  out.resize(write);
  return balance == 0;
}

std::u16string Fail(ErrorSink& errors, EvalErrorCode code, std::u16string_view detail = {}) {
  errors.RaiseEvalErrorAt(code, detail);
  return {};
}

// The parenthesis of which s holds more.
std::u16string_view UnpairedParenthesis(std::u16string_view s) {
  const auto opens = std::count(s.begin(), s.end(), u'(');
  const auto closes = std::count(s.begin(), s.end(), u')');
  return opens > closes ? u"(" : u")";
}

}  // namespace

std::u16string RewriteExpression(std::u16string_view text, ErrorSink& errors, const HostFunctionTable* hosts) {
  std::u16string s(text);
  // The scientific step lower-cases the whole text before it scans it. Its error does not end
  // the rewriting.
  ExpandScientificNotation(s, errors);
  ReplaceWordOperators(s);
  if (HasJuxtaposedGroups(s)) return Fail(errors, EvalErrorCode::Syntax, u")(");
  if (!RewriteItems(s, errors, hosts)) return {};
  std::u16string out;
  if (!FinishText(s, out)) return Fail(errors, EvalErrorCode::Parenthesis, UnpairedParenthesis(out));
  return out;
}

}  // namespace numbrel
