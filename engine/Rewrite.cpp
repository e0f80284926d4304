#include "engine/Rewrite.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "engine/Conversions.h"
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

std::u16string_view TrimSpaces(std::u16string_view text) {
  const std::size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

bool Contains(std::u16string_view text, char16_t c) {
  return text.find(c) != std::u16string_view::npos;
}

// Appends a letter run, or the symbol of the word operator that it is.
void AppendLetterRun(std::u16string& out, std::u16string_view run) {
  const auto word = std::find_if(WordOperators.begin(), WordOperators.end(),
                                 [run](const WordOperator& entry) { return entry.Word == run; });
  if (word != WordOperators.end()) out += word->Symbol; else out += run;
}

// Word operators. A replacement puts a delimiter, which is no letter, where a whole letter run
// stood, so the runs around it stay as they were: one pass replaces every word.
std::u16string ReplaceWordOperators(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t p = 0;
  while (p < s.size()) {
    if (!IsNameStart(s[p])) {
      out += s[p++];
      continue;
    }
    std::size_t runEnd = p;
    while (runEnd < s.size() && IsNameStart(s[runEnd])) ++runEnd;
    AppendLetterRun(out, s.substr(p, runEnd - p));
    p = runEnd;
  }
  return out;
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

// Returns true when name holds only letters, digits and "_", and at least one letter.
bool IsWellFormedName(std::u16string_view name) {
  bool hasLetter = false;
  for (const char16_t c : name) {
    if (!IsNameStart(c) && !IsNumberStart(c)) return false;
    hasLetter = hasLetter || (IsNameStart(c) && c != u'_');
  }
  return hasLetter;
}

std::u16string_view ReplacementOf(std::u16string_view name) {
  for (const NameReplacement& entry : NameReplacements) {
    if (entry.Name == name) return entry.Text;
  }
  return {};
}

// Tests the item [begin, end) of s in their fixed order; the first failing test decides.
ItemOutcome TestItem(std::u16string_view s, std::size_t begin, std::size_t end) {
  const std::u16string_view t = TrimSpaces(s.substr(begin, end - begin));
  if (t == u"inf" || t == u"eps") return Refuse(EvalErrorCode::ConstantAssignment);
  if (IsConstantName(t) && IsAssignedTo(s, end)) return Refuse(EvalErrorCode::ConstantAssignment);
  // Spaces between two delimiters, as in "1 + (2)", are skipped before the glued-group test.
  if (t.empty()) return {};
  if (!IsFunctionName(t) && IsGluedToGroup(s, begin, end)) return Refuse(EvalErrorCode::Syntax);
  if (Contains(t, u' ')) return Refuse(EvalErrorCode::BadName);
  if (IsNumericText(t)) return {};
  if (Contains(t, u'.') || !IsWellFormedName(t)) return Refuse(EvalErrorCode::BadName);
  if (const std::u16string_view text = ReplacementOf(t); !text.empty()) return {std::nullopt, text};
  if (IsDigit(t.front())) return Refuse(EvalErrorCode::UndefinedIdentifier);
  return {};
}

// Items, tested in one pass. Two items always have a delimiter between them and a replacement
// changes only its own item, so every other item keeps its text and its neighbours and passes
// again whatever it passed. The replacement texts would pass too: "(-1)" and "(0)" hold numbers
// between delimiters, and the others are numbers or function names with the neighbours of the
// item they replace. Testing again from the start after each replacement changes nothing.
bool RewriteItems(std::u16string& s, ErrorSink& errors) {
  std::u16string out;
  out.reserve(s.size());
  std::size_t begin = 0;
  while (begin < s.size()) {
    if (IsTokenEnd(s[begin])) {
      out += s[begin++];
      continue;
    }
    std::size_t end = begin;
    while (end < s.size() && !IsTokenEnd(s[end])) ++end;
    const ItemOutcome outcome = TestItem(s, begin, end);
    if (outcome.Error) {
      errors.RaiseEvalError(*outcome.Error);
      return false;
    }
    if (outcome.Replacement.empty()) out.append(s, begin, end - begin); else out += outcome.Replacement;
    begin = end;
  }
  s = std::move(out);
  return true;
}

// Removes the spaces and TABs, then every CR LF pair of what is left, scanning from the left.
std::u16string RemoveBlanks(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size());
  bool endsInOpenCr = false;  // out ends in a CR that the next kept character would pair with
  for (const char16_t c : s) {
    if (c == u' ' || c == u'\t') continue;
    if (c == u'\n' && endsInOpenCr) {
      out.pop_back();
      endsInOpenCr = false;
      continue;
    }
    endsInOpenCr = c == u'\r';
    out += c;
  }
  return out;
}

// Puts "0" before every sign that begins s or follows "(", judged on s as it is given.
std::u16string PrefixLeadingSigns(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size() + s.size() / 2);
  char16_t previous = u'(';
  for (const char16_t c : s) {
    if ((c == u'+' || c == u'-') && previous == u'(') out += u'0';
    out += c;
    previous = c;
  }
  return out;
}

std::u16string Fail(ErrorSink& errors, EvalErrorCode code) {
  errors.RaiseEvalError(code);
  return {};
}

}  // namespace

std::u16string RewriteExpression(std::u16string_view text, ErrorSink& errors) {
  std::u16string s(text);
  // The scientific step lower-cases the whole text before it scans it. Its error does not end
  // the rewriting.
  ExpandScientificNotation(s, errors);
  s = ReplaceWordOperators(s);
  if (HasJuxtaposedGroups(s)) return Fail(errors, EvalErrorCode::Syntax);
  if (!RewriteItems(s, errors)) return {};
  s = RemoveBlanks(s);
  if (std::count(s.begin(), s.end(), u'(') != std::count(s.begin(), s.end(), u')')) {
    return Fail(errors, EvalErrorCode::Parenthesis);
  }
  return PrefixLeadingSigns(s);
}

}  // namespace numbrel
