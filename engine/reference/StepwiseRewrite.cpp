#include "engine/reference/StepwiseRewrite.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "common/AsciiText.h"

namespace numbrel::reference {
namespace {

// Replaces every occurrence of what, left to right, without looking at the text put in.
void ReplaceAll(std::u16string& s, std::u16string_view what, std::u16string_view with) {
  std::u16string out;
  std::size_t p = 0;
  for (std::size_t hit = s.find(what); hit != std::u16string::npos; hit = s.find(what, p)) {
    out.append(s, p, hit - p).append(with);
    p = hit + what.size();
  }
  s = out + s.substr(p);
}

std::size_t CountOccurrences(std::u16string_view s, char16_t c) {
  return static_cast<std::size_t>(std::count(s.begin(), s.end(), c));
}

// Step 3: every whole letter run that is a word operator becomes its symbol; the scan starts
// again at the beginning after each replacement.
void ReplaceWordOperators(std::u16string& s) {
  // A run consists of letters and underscores. "band" therefore stays whole, while digits end a
  // run and "5mod3" becomes "5%3".
  const std::u16string_view words[][2] = {{u"and", u"&"}, {u"xor", u"!"}, {u"eqv", u"~"},
                                          {u"mod", u"%"}, {u"div", u"\\"}, {u"or", u"|"}};
  std::size_t p = 0;
  while (p < s.size()) {
    if (!IsNameStart(s[p])) {
      ++p;
      continue;
    }
    std::size_t q = p;
    while (q < s.size() && IsNameStart(s[q])) ++q;
    const auto* word = std::find_if(std::begin(words), std::end(words),
                                    [&](const auto& w) { return s.compare(p, q - p, w[0]) == 0; });
    if (word == std::end(words)) {
      p = q;
      continue;
    }
    s.replace(p, q - p, (*word)[1]);
    p = 0;
  }
}

// No replacement is itself a name on the left, so the rescan after each replacement comes to an
// end. A new pair must keep to this.
const std::u16string_view NameReplacements[][2] = {
    {u"permutation", u"perm"}, {u"combination", u"comb"}, {u"true", u"(-1)"}, {u"false", u"(0)"},
    {u"pi", u"3.14159265358979"}, {u"e", u"2.71828182845905"}, {u"hsin", u"sh"}, {u"hcos", u"ch"},
    {u"htan", u"th"}, {u"harcsin", u"arsh"}, {u"harccos", u"arch"}, {u"harctan", u"arth"},
    {u"log", u"ln"}, {u"sqrt", u"sqr"}, {u"tg", u"tan"}, {u"average", u"mean"},
    {u"product", u"prod"}, {u"factorial", u"fac"}, {u"ator", u"angtorad"}, {u"rtoa", u"radtoang"}};

// Negative, so that neither value can be taken for an error code, which starts at 0.
constexpr int Skip = -1;
constexpr int Replaced = -2;

// Step 5 on the item [b, e) of s: an error code, Skip, or Replaced (s changed).
int TestItem(std::u16string& s, std::size_t b, std::size_t e) {
  const std::u16string item = s.substr(b, e - b);
  const std::u16string t(TrimSpaces(item));
  if (t == u"inf" || t == u"eps") return 7;
  // Refuses an assignment to a name in ConstantList but lets "==" pass. It has to precede the
  // replacement below, after which the name is gone.
  if (TextContains(Braced(t), ConstantList) && e < s.size() && s[e] == u'=' && e + 1 < s.size() &&
      s[e + 1] != u'=') {
    return 7;
  }
  // An item of spaces only, such as the one in "1 + (2)", stands between two delimiters: it is
  // passed over before it could count as glued to a group.
  if (t.empty()) return Skip;
  // Only a function name may touch a group: "2(3)" and "(3)2" both give 0, the code that
  // RewriteExpression also uses for ")(".
  if (!IsFunctionName(t) && ((e < s.size() && s[e] == u'(') || (b > 0 && s[b - 1] == u')'))) return 0;
  if (TextContains(u" ", t)) return 8;
  // Numbers leave here, so a point found in the next test belongs to something like "x.5".
  if (IsNumericText(t)) return Skip;
  if (TextContains(u".", t)) return 8;
  for (const char16_t c : t) {
    if (!IsNameStart(c) && !IsNumberStart(c)) return 8;
  }
  // At least one letter is required, which refuses "_1".
  if (std::none_of(t.begin(), t.end(), [](char16_t c) { return IsNameStart(c) && c != u'_'; })) return 8;
  for (const auto& replacement : NameReplacements) {
    if (t == replacement[0]) {
      s.replace(b, e - b, replacement[1]);
      return Replaced;
    }
  }
  // A name may contain digits but not begin with one: "2x" gives 4, and "x2" passes.
  return IsDigitCharacter(t[0]) ? 4 : Skip;
}

// Step 5 over the whole text; returns the first error code, or Skip when every item passed.
int TestItems(std::u16string& s) {
  std::size_t b = 0;
  while (b < s.size()) {
    if (IsTokenEnd(s[b])) {
      ++b;
      continue;
    }
    std::size_t e = b;
    while (e < s.size() && !IsTokenEnd(s[e])) ++e;
    const int verdict = TestItem(s, b, e);
    if (verdict >= 0) return verdict;
    // The text put in can contain delimiters, as "(-1)" does, so the old bounds no longer hold and
    // the scan starts over.
    b = verdict == Replaced ? 0 : e;
  }
  return Skip;
}

std::u16string Fail(ErrorSink& errors, int code) {
  errors.RaiseEvalError(static_cast<EvalErrorCode>(code));
  return u"";
}

}  // namespace

void ExpandScientificNotation(std::u16string& s, ErrorSink& errors) {
  s = LowerCaseAscii(TrimSpaces(s));
  std::size_t p = 0;
  for (;;) {
    const std::size_t i = s.find(u'e', p);
    // An "e" at the very end has no exponent and is left for the item checks.
    if (i == std::u16string::npos || i == s.size() - 1) return;
    // An "e" that does not follow a digit or point belongs to a name, as in "mean", and is
    // skipped.
    if (i == 0 || !IsNumberStart(s[i - 1])) {
      p = i + 1;
      continue;
    }
    const char16_t c = s[i + 1];
    if (c != u'-' && c != u'+' && !IsNumberStart(c)) return errors.RaiseEvalError(EvalErrorCode::InvalidArgument);
    std::size_t m = i - 1;
    while (m > 0 && IsNumberStart(s[m - 1])) --m;
    std::size_t x = i + 2;
    while (x < s.size() && IsNumberStart(s[x])) ++x;
    // For "2.5e-3" the mantissa is "2.5" and the exponent "-3", giving "2.5*(10^-3)". The inserted
    // text contains no "e", so the search can go on from i.
    const std::u16string mantissa = s.substr(m, i - m);
    const std::u16string exponent = s.substr(i + 1, x - i - 1);
    // Refuses "2e1.5" and ".e3". Literals expanded before the error stay expanded in s.
    if (TextContains(u".", exponent) || mantissa == u".") {
      return errors.RaiseEvalError(EvalErrorCode::InvalidArgument);
    }
    s.replace(m, x - m, mantissa + u"*(10^" + exponent + u")");
    p = i;
  }
}

std::u16string RewriteExpression(std::u16string_view text, ErrorSink& errors) {
  // 1. Lower case.
  std::u16string s(text);
  s = LowerCaseAscii(s);
  // 2. Scientific literals; an error here does not end the rewriting.
  ExpandScientificNotation(s, errors);
  // 3. Word operators.
  ReplaceWordOperators(s);
  // 4. Juxtaposed groups.
  std::u16string noSpaces = s;
  // The copy without spaces serves this test alone. s keeps its spaces because step 5 must still
  // see "1 2" as an error; with the spaces gone it would read as 12.
  ReplaceAll(noSpaces, u" ", u"");
  if (TextContains(u")(", noSpaces)) return Fail(errors, 0);
  // 5. Items.
  if (const int code = TestItems(s); code >= 0) return Fail(errors, code);
  // 6. Blanks, balance and leading signs.
  ReplaceAll(s, u" ", u"");
  ReplaceAll(s, u"\t", u"");
  ReplaceAll(s, u"\r\n", u"");
  if (CountOccurrences(s, u'(') != CountOccurrences(s, u')')) return Fail(errors, 1);
  std::u16string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // A 0 makes a leading sign an ordinary subtraction or addition: "-2+(-3)" becomes "0-2+(0-3)".
    // A sign after another operator, as in "2*-3", is left to EvalUnary.
    if ((s[i] == u'+' || s[i] == u'-') && (i == 0 || s[i - 1] == u'(')) out += u'0';
    out += s[i];
  }
  return out;
}

}  // namespace numbrel::reference
