#include "engine/Rewrite.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "common/AsciiText.h"
#include "engine/Conversions.h"
#include "engine/DirectRewrite.h"
#include "engine/Lexical.h"

namespace numbrel {
namespace {

struct WordOperator {
  std::u16string_view Word;
  char16_t Symbol;
};

// The words that stand for operators, replaced wherever a whole letter run equals one.
constexpr std::array<WordOperator, 6> WordOperators = {{
    {u"and", u'&'}, {u"xor", u'!'}, {u"eqv", u'~'}, {u"mod", u'%'}, {u"div", u'\\'}, {u"or", u'|'},
}};

struct NameReplacement {
  std::u16string_view Name;
  std::u16string_view Text;
};

// The aliases and the constants true, false, pi and e, replaced wherever a whole item is one.
constexpr std::array<NameReplacement, 20> NameReplacements = {{
    {u"permutation", u"perm"}, {u"combination", u"comb"}, {u"true", u"(-1)"}, {u"false", u"(0)"},
    {u"pi", u"3.14159265358979"}, {u"e", u"2.71828182845905"}, {u"hsin", u"sh"},
    {u"hcos", u"ch"}, {u"htan", u"th"}, {u"harcsin", u"arsh"}, {u"harccos", u"arch"},
    {u"harctan", u"arth"}, {u"log", u"ln"}, {u"sqrt", u"sqr"}, {u"tg", u"tan"},
    {u"average", u"mean"}, {u"product", u"prod"}, {u"factorial", u"fac"}, {u"ator", u"angtorad"},
    {u"rtoa", u"radtoang"},
}};

constexpr bool IsReplacedName(std::u16string_view name) {
  return std::any_of(NameReplacements.begin(), NameReplacements.end(),
                     [name](const NameReplacement& entry) { return entry.Name == name; });
}

constexpr bool ReplacesEveryAlias() {
  return std::all_of(FunctionAliases.begin(), FunctionAliases.end(), IsReplacedName);
}

// Rewriting the items in one pass relies on this: no replacement yields an item replaced again.
constexpr bool NoReplacementIsReplaced() {
  return std::none_of(NameReplacements.begin(), NameReplacements.end(),
                      [](const NameReplacement& entry) { return IsReplacedName(entry.Text); });
}

static_assert(NameReplacements.size() == FunctionAliases.size() + 4 && ReplacesEveryAlias(),
              "every alias and the four constants true, false, pi and e are replaced");
static_assert(NoReplacementIsReplaced(), "replacement texts are final");

// The replaced names grouped by first letter, so that a lookup compares a few at most.
struct NameBuckets {
  std::array<std::array<std::uint8_t, 8>, 26> Entries{};
  std::array<std::uint8_t, 26> Counts{};
  bool Fits = true;
};

constexpr NameBuckets BuildReplacementBuckets() {
  NameBuckets buckets;
  for (std::size_t i = 0; i < NameReplacements.size(); ++i) {
    const char16_t first = NameReplacements[i].Name[0];
    const std::size_t letter = static_cast<std::size_t>(first - u'a');
    if (first < u'a' || first > u'z' || buckets.Counts[letter] == 8) {
      buckets.Fits = false;
      continue;
    }
    buckets.Entries[letter][buckets.Counts[letter]++] = static_cast<std::uint8_t>(i);
  }
  return buckets;
}

constexpr NameBuckets ReplacementBuckets = BuildReplacementBuckets();
static_assert(ReplacementBuckets.Fits, "replaced names begin with a letter, eight at most each");

// Returns the symbol of the word operator that run is, or 0.
char16_t WordOperatorSymbol(std::u16string_view run) {
  if (run.size() < 2 || run.size() > 3) return 0;
  for (const WordOperator& entry : WordOperators) {
    if (entry.Word == run) return entry.Symbol;
  }
  return 0;
}

}  // namespace

bool IsWordOperator(std::u16string_view run) { return WordOperatorSymbol(run) != 0; }

std::u16string_view NameReplacementOf(std::u16string_view name) {
  if (name.empty() || name.size() > 11 || name[0] < u'a' || name[0] > u'z') return {};
  const std::size_t letter = static_cast<std::size_t>(name[0] - u'a');
  for (std::size_t i = 0; i < ReplacementBuckets.Counts[letter]; ++i) {
    const NameReplacement& entry = NameReplacements[ReplacementBuckets.Entries[letter][i]];
    if (entry.Name == name) return entry.Text;
  }
  return {};
}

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

namespace itemshape {
constexpr std::uint8_t Space = 1, Point = 2, Letter = 4, Underscore = 8, Digit = 16, Other = 32;

constexpr std::array<std::uint8_t, 128> BuildTable() {
  std::array<std::uint8_t, 128> table{};
  table.fill(Other);
  table[' '] = Space;
  table['.'] = Point;
  table['_'] = Underscore;
  for (char c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = Letter;
  for (char c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = Letter;
  for (char c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = Digit;
  return table;
}

constexpr std::array<std::uint8_t, 128> Table = BuildTable();
}  // namespace itemshape

ItemShape ShapeOf(std::u16string_view t) {
  std::uint8_t bits = 0;
  std::size_t points = 0;
  for (const char16_t c : t) {
    const std::uint8_t kind = c < 128 ? itemshape::Table[c] : itemshape::Other;
    bits |= kind;
    points += kind == itemshape::Point;
  }
  ItemShape result;
  result.HasSpace = (bits & itemshape::Space) != 0;
  result.HasPoint = points != 0;
  result.AllNameCharacters = (bits & itemshape::Other) == 0;
  result.HasLetter = (bits & itemshape::Letter) != 0;
  result.IsPlainNumber = (bits & ~(itemshape::Digit | itemshape::Point)) == 0 && (bits & itemshape::Digit) != 0 &&
                         points <= 1;
  return result;
}

// Tests an item that begins with a letter or "_": constants, function names, variables.
ItemOutcome TestNameItem(std::u16string_view s, std::size_t begin, std::size_t end,
                         std::u16string_view t) {
  if (t == u"inf" || t == u"eps") return Refuse(EvalErrorCode::ConstantAssignment);
  if (IsConstantName(t) && IsAssignedTo(s, end)) return Refuse(EvalErrorCode::ConstantAssignment);
  if (IsGluedToGroup(s, begin, end) && !IsFunctionName(t)) return Refuse(EvalErrorCode::Syntax);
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
ItemOutcome TestItem(std::u16string_view s, std::size_t begin, std::size_t end) {
  const std::u16string_view t = TrimSpaces(s.substr(begin, end - begin));
  // Spaces between two delimiters, as in "1 + (2)", are skipped before the glued-group test.
  if (t.empty()) return {};
  return IsNameStart(t.front()) ? TestNameItem(s, begin, end, t) : TestOtherItem(s, begin, end, t);
}

// Items, tested in one pass. Two items always have a delimiter between them and a replacement
// changes only its own item, so every other item keeps its text and its neighbours and passes
// again whatever it passed. The replacement texts would pass too: "(-1)" and "(0)" hold numbers
// between delimiters, and the others are numbers or function names with the neighbours of the
// item they replace. Testing again from the start after each replacement changes nothing.
// The text is copied only when an item is replaced.
bool RewriteItems(std::u16string& s, ErrorSink& errors) {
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
    const ItemOutcome outcome = TestItem(s, begin, end);
    if (outcome.Error) {
      errors.RaiseEvalError(*outcome.Error);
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
    if ((c == u'+' || c == u'-') && previous == u'(') {
      if (write + (s.size() - read) + 1 > out.size()) out.resize(out.size() + out.size() / 4 + 64);
      out[write++] = u'0';
    }
    out[write++] = c;
    previous = c;
  }
  out.resize(write);
  return balance == 0;
}

std::u16string Fail(ErrorSink& errors, EvalErrorCode code) {
  errors.RaiseEvalError(code);
  return {};
}

}  // namespace

std::u16string RewriteExpression(std::u16string_view text, ErrorSink& errors) {
  std::u16string out;
  RewriteExpression(text, errors, out);
  return out;
}

void RewriteExpression(std::u16string_view text, ErrorSink& errors, std::u16string& out) {
  if (TryRewriteDirectly(text, out)) return;
  out = RewriteExpressionInFull(text, errors);
}

std::u16string RewriteExpressionInFull(std::u16string_view text, ErrorSink& errors) {
  std::u16string s(text);
  // The scientific step lower-cases the whole text before it scans it. Its error does not end
  // the rewriting.
  ExpandScientificNotation(s, errors);
  ReplaceWordOperators(s);
  if (HasJuxtaposedGroups(s)) return Fail(errors, EvalErrorCode::Syntax);
  if (!RewriteItems(s, errors)) return {};
  std::u16string out;
  if (!FinishText(s, out)) return Fail(errors, EvalErrorCode::Parenthesis);
  return out;
}

}  // namespace numbrel
