#include "engine/Rewrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/Unicode.h"
#include "engine/Conversions.h"
#include "engine/FrontEnd.h"
#include "engine/Lexical.h"
#include "engine/reference/StepwiseRewrite.h"

namespace numbrel {
namespace {

class RecordingSink : public ErrorSink {
 public:
  void RaiseEvalError(EvalErrorCode code) override { Codes.push_back(static_cast<int>(code)); }
  std::vector<int> Codes;
};

struct Case {
  std::u16string Text;
  std::u16string Expected;
  std::vector<int> Codes;  // every code raised, in order
};

void ExpectRewrites(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    RecordingSink sink;
    EXPECT_EQ(ToUtf8(RewriteExpression(c.Text, sink)), ToUtf8(c.Expected));
    EXPECT_EQ(sink.Codes, c.Codes);
  }
}

TEST(ExpandScientificNotationTest, ExpandsLiteralsAndRefusesMalformedOnes) {
  const Case cases[] = {
      {u"2.3e-3", u"2.3*(10^-3)", {}},
      {u"2E5", u"2*(10^5)", {}},
      {u"2e+3", u"2*(10^+3)", {}},
      {u".5e2", u".5*(10^2)", {}},
      {u"prod(2.3e-3,9,sin(0.4e-1),100e-10)", u"prod(2.3*(10^-3),9,sin(0.4*(10^-1)),100*(10^-10))", {}},
      {u"1e2+3e4", u"1*(10^2)+3*(10^4)", {}},
      {u"exp(1)+2e-3", u"exp(1)+2*(10^-3)", {}},
      {u"et=5-100000e160", u"et=5-100000*(10^160)", {}},
      {u"sec(1)*2e1", u"sec(1)*2*(10^1)", {}},
      {u"x1e-1", u"x1*(10^-1)", {}},
      {u"1.2.3e4", u"1.2.3*(10^4)", {}},
      {u"2e-", u"2*(10^-)", {}},
      {u"1e5e5", u"1*(10^5)e5", {}},  // the second "e" follows the ")" of the first literal
      {u"2e", u"2e", {}},
      {u"e", u"e", {}},
      {u"  1e3  ", u"1*(10^3)", {}},
      {u"  X + PI ", u"x + pi", {}},
      {u"\t1e3 ", u"\t1*(10^3)", {}},  // only spaces are trimmed
      {u"2ex", u"2ex", {5}},
      {u"2e*3", u"2e*3", {5}},
      {u"1e2.5", u"1e2.5", {5}},
      {u"1e.5", u"1e.5", {5}},
      {u".e5", u".e5", {5}},
      {u"1e2+2ex+3e4", u"1*(10^2)+2ex+3e4", {5}},  // stops at the malformed literal
      {u"", u"", {}},
      {u"   ", u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    RecordingSink sink;
    std::u16string s = c.Text;
    ExpandScientificNotation(s, sink);
    EXPECT_EQ(ToUtf8(s), ToUtf8(c.Expected));
    EXPECT_EQ(sink.Codes, c.Codes);
  }
}

TEST(RewriteExpressionTest, ProducesTheCanonicalText) {
  ExpectRewrites({
      {u"1>=-2 AND FALSE", u"1>=-2&(0)", {}},
      {u"---+---+++-+++3+(---(+------23))", u"0---+---+++-+++3+(0---(0+------23))", {}},
      {u"2*3+5-sin(pi)+7/8-cOs(e)", u"2*3+5-sin(3.14159265358979)+7/8-cos(2.71828182845905)", {}},
      {u"(f==1),3,5", u"(f==1),3,5", {}},
      {u"pi==3", u"3.14159265358979==3", {}},
      {u"pi=", u"3.14159265358979=", {}},  // a "=" at the very end is no assignment
      {u"true", u"(0-1)", {}},
      {u"-true", u"0-(0-1)", {}},
      {u"PI", u"3.14159265358979", {}},
      {u" e ", u"2.71828182845905", {}},
      {u"sqrt(4)+log(e)", u"sqr(4)+ln(2.71828182845905)", {}},
      {u"HSIN(1)+HARCSIN(2)", u"sh(1)+arsh(2)", {}},
      {u"Permutation(5,2)+combination(5,2)+tg(1)+average(1,2)", u"perm(5,2)+comb(5,2)+tan(1)+mean(1,2)", {}},
      {u"product(1)+factorial(3)+ator(1)+rtoa(1)+hcos(1)+htan(1)", u"prod(1)+fac(3)+angtorad(1)+radtoang(1)+ch(1)+th(1)", {}},
      {u"harccos(1)+harctan(1)", u"arch(1)+arth(1)", {}},
      {u"5 mod 3", u"5%3", {}},
      {u"7 div 2", u"7\\2", {}},
      {u"1 xor 2 eqv 3", u"1!2~3", {}},
      {u"a or b", u"a|b", {}},
      {u"x1or2", u"x1|2", {}},
      {u"x_or_y+for+order", u"x_or_y+for+order", {}},
      {u"(1)sin(2)", u"(1)sin(2)", {}},
      {u"sin (1)", u"sin(1)", {}},
      {u"-(2)", u"0-(2)", {}},
      {u"max(1,-2)", u"max(1,-2)", {}},
      {u"t=-1", u"t=-1", {}},
      {u"(+1)*(-x)", u"(0+1)*(0-x)", {}},
      {u"x_1+__x+.5+2.+1.111", u"x_1+__x+.5+2.+1.111", {}},
      {u")+(", u")+(", {}},  // only the counts are compared
      {u"2.3E-3*x", u"2.3*(10^-3)*x", {}},
  });
}

TEST(RewriteExpressionTest, RemovesBlanksButKeepsLoneLineBreaks) {
  ExpectRewrites({
      {u"1\t2", u"12", {}},
      {u" \t \r\n \t", u"", {}},
      {u"a\nb", u"a\nb", {}},
      {u"1\r\n+2", u"1+2", {}},
      {u"1\r \n+2", u"1+2", {}},        // the spaces go first, then the CR LF pair they hid
      {u"1\r\r\n\n2", u"1\r\n2", {}},   // pairs are removed in one scan from the left
      {u"1\r\n\n2", u"1\n2", {}},
      {u"(1)\t(2)", u"(1)(2)", {}},     // only spaces count between ")" and "("
      {u"true\ttrue", u"(0-1)(0-1)", {}},
  });
}

TEST(RewriteExpressionTest, SkipsSpacesBetweenDelimiters) {
  ExpectRewrites({
      {u"1 + (2)", u"1+(2)", {}},
      {u"(1) + 2", u"(1)+2", {}},
      {u"max(1, (2))", u"max(1,(2))", {}},
      {u"x = (1)", u"x=(1)", {}},
      {u"( )", u"()", {}},
      {u"2 ( 3)", u"", {0}},
      {u"(1) 2", u"", {0}},
  });
}

TEST(RewriteExpressionTest, RefusesMalformedNamesAndGroups) {
  ExpectRewrites({
      {u"d=a-cis*6*h sin(pi/2+1)", u"", {0}},
      {u"h sin(1)", u"", {0}},  // the glued-group test comes before the space test
      {u"2(3)", u"", {0}},
      {u"(2)3", u"", {0}},
      {u"x(1)", u"", {0}},
      {u"(a)b", u"", {0}},
      {u"true(1)", u"", {0}},
      {u"(1)(2)", u"", {0}},
      {u") (", u"", {0}},
      {u"(1+2", u"", {1}},
      {u"sin(1))", u"", {1}},
      {u"x 1 x=1.111*x 1 x", u"", {8}},
      {u"1 2", u"", {8}},
      {u"1x=9.5", u"", {4}},
      {u"2x", u"", {4}},
      {u"2abc", u"", {4}},
      {u"pi=3", u"", {7}},
      {u"e =5", u"", {7}},
      {u"true=1", u"", {7}},
      {u"inf", u"", {7}},
      {u"2*eps", u"", {7}},
      {u"1 + inf", u"", {7}},
      {u"1.2.3", u"", {8}},
      {u"x.y", u"", {8}},
      {u"2.5x", u"", {8}},
      {u"1.2.3e4", u"", {8}},
      {u"_", u"", {8}},
      {u"__1", u"", {8}},
      {u"1_", u"", {8}},
      {u"x$", u"", {8}},
      {u"中", u"", {8}},
      {u"x+{y}", u"", {8}},
  });
}

TEST(RewriteExpressionTest, GoesOnAfterAScientificNotationError) {
  ExpectRewrites({
      {u"2ex", u"", {5, 4}},
      {u"2e*3", u"", {5, 4}},
      {u"1e.5", u"", {5, 8}},
      {u"x2e*3", u"x2e*3", {5}},
      {u"(x2e*3", u"", {5, 1}},
  });
}

std::u16string Repeat(std::u16string_view part, int times) {
  std::u16string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

TEST(RewriteExpressionTest, RewritesLinesBeyondSixteenBitLengths) {
  const std::u16string text = Repeat(u"TRUE + 2e3 * ( pi ) - x mod ", 5000) + u"y";
  const std::u16string expected = Repeat(u"(0-1)+2*(10^3)*(3.14159265358979)-x%", 5000) + u"y";
  RecordingSink sink;
  EXPECT_EQ(RewriteExpression(text, sink), expected);
  EXPECT_TRUE(sink.Codes.empty());

  RecordingSink unbalanced;
  EXPECT_EQ(RewriteExpression(Repeat(u"(", 70000) + Repeat(u")", 69999), unbalanced), u"");
  EXPECT_EQ(unbalanced.Codes, std::vector<int>{1});
}

TEST(RewriteExpressionTest, AgreesWithALiteralReadingOnRandomLines) {
  const std::array<std::u16string_view, 53> fragments = {
      u"a", u"x", u"X1", u"e", u"E", u"and", u"AND", u"or", u"Or", u"xor", u"mod", u"div", u"eqv",
      u"pi", u"PI", u"true", u"false", u"inf", u"eps", u"sin", u"log", u"sqrt", u"h", u"_",
      u"1", u"2", u"0", u".", u"5", u"1e", u"e-", u"2e+3", u"e.", u"1.5", u" ", u"  ", u"\t",
      u"\r", u"\n", u"\r\n", u"+", u"-", u"*", u"^", u"=", u"==", u",", u"(", u")", u"(", u")", u"$", u"中"};
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> pick(0, fragments.size() - 1);
  std::uniform_int_distribution<int> length(1, 9);
  std::set<int> firstCodes;
  int rewritten = 0;
  for (int line = 0; line < 5000; ++line) {
    std::u16string text;
    for (int n = length(random); n > 0; --n) text += fragments[pick(random)];
    SCOPED_TRACE(ToUtf8(text));
    RecordingSink fast;
    RecordingSink literal;
    const std::u16string expected = reference::RewriteExpression(text, literal);
    ASSERT_EQ(ToUtf8(RewriteExpression(text, fast)), ToUtf8(expected));
    ASSERT_EQ(fast.Codes, literal.Codes);
    std::u16string expanded = text;
    std::u16string expandedLiterally = text;
    RecordingSink fastStep;
    RecordingSink literalStep;
    ExpandScientificNotation(expanded, fastStep);
    reference::ExpandScientificNotation(expandedLiterally, literalStep);
    ASSERT_EQ(ToUtf8(expanded), ToUtf8(expandedLiterally));
    ASSERT_EQ(fastStep.Codes, literalStep.Codes);
    if (!literal.Codes.empty()) firstCodes.insert(literal.Codes.front());
    if (literal.Codes.empty() && !expected.empty()) ++rewritten;
  }
  // The lines must reach every error of the rewriting and pass often enough to compare texts.
  EXPECT_EQ(firstCodes, (std::set<int>{0, 1, 4, 5, 7, 8}));
  EXPECT_GT(rewritten, 500);
}

// What the tokenizer knows of a token.
std::string Describe(const Token& token) {
  return ToUtf8(token.View()) + " " + std::to_string(static_cast<int>(token.Type)) + " " +
         std::to_string(static_cast<int>(token.Delim)) + " " + std::to_string(static_cast<int>(token.Function)) +
         " " + (token.HasShortValue ? std::to_string(token.ShortValue) : "-") + "\n";
}

// Every token that tokens hands out from the current one on, as describe tells it.
template <typename Describer>
std::string ReadAll(Tokenizer& tokens, Describer describe) {
  std::string read;
  for (; tokens.CurrentTokenType() != TokenType::None; tokens.NextToken()) {
    read += describe(tokens.Current());
  }
  return read;
}

// The tokens that the tokenizer reads from text.
std::string ReadTokens(std::u16string text) {
  VariableTable variables;
  RecordingSink sink;
  Tokenizer tokens(variables, sink);
  CanonicalTextReader reader;
  reader.Start(text);
  tokens.Start(reader);
  return ReadAll(tokens, Describe);
}

Token DelimiterToken(Delimiter d) {
  Token token;
  token.Type = TokenType::Delimiter;
  token.Delim = d;
  token.Text = DelimiterTexts[static_cast<std::size_t>(d)].data();
  token.Length = DelimiterText(d).size();
  return token;
}

Token NumberToken(std::u16string_view text) {
  Token token;
  token.Type = TokenType::Number;
  token.Text = text.data();
  token.Length = text.size();
  token.HasShortValue = TryReadShortDecimal(text, token.ShortValue);
  return token;
}

// A token cut in advance, as the same text, with the group of a scientific literal's power
// written out as the tokens it stands for (after checking the power it holds).
std::string DescribeCut(const Token& token) {
  if (!token.TenPower) return Describe(token);
  std::u16string_view exponent = token.View();
  double value = 0;
  EXPECT_TRUE(TryReadShortDecimal(exponent.substr(exponent[0] == u'+' || exponent[0] == u'-'), value));
  EXPECT_EQ(token.ShortValue, std::pow(10.0, exponent[0] == u'-' ? -value : value)) << ToUtf8(exponent);
  std::string read = Describe(DelimiterToken(Delimiter::Open)) + Describe(NumberToken(u"10")) +
                     Describe(DelimiterToken(Delimiter::Power));
  if (exponent[0] == u'+' || exponent[0] == u'-') {
    read += Describe(DelimiterToken(SingleDelimiter(exponent[0])));
    exponent.remove_prefix(1);
  }
  return read + Describe(NumberToken(exponent)) + Describe(DelimiterToken(Delimiter::Close));
}

// The tokens that the fast front end cuts from a line it has taken, as the same text.
std::string ListTokens(PlainLineReader& reader) {
  VariableTable variables;
  RecordingSink sink;
  Tokenizer tokens(variables, sink);
  tokens.Start(reader);
  std::string read = ReadAll(tokens, DescribeCut);
  EXPECT_TRUE(sink.Codes.empty());
  return read;
}

// The fast front end must cut the very tokens that the tokenizer reads from the text of the
// step-by-step rewriting whenever it takes a line, and take only lines that raise no error.
TEST(RewriteExpressionTest, FastFrontEndAgreesWithTheFullRewritingOnRandomLines) {
  const std::array<std::u16string_view, 58> fragments = {
      u"x", u"Y", u"abc", u"e", u"E", u"pi", u"Pi", u"true", u"false", u"sqrt", u"sin", u"ABS",
      u"lg", u"h", u"_x", u"x1", u"x_or_y", u"inf", u"1", u"23", u"4.5", u".5", u"5.", u"1.2.3",
      u"e3", u"2e-3", u"1E+2", u"3e", u"7.e4", u"1e2.5", u".e5", u"2ex", u"1e5e3", u" ", u"  ",
      u"+", u"-", u"*", u"/", u"^", u"(", u")", u"(", u")", u",", u"=", u"==", u"<>", u">=",
      u"\\", u"and", u"mod", u"x1or2", u"$", u"\t", u"\r\n", u"中", u"'"};
  std::mt19937 random(20250105);
  std::uniform_int_distribution<std::size_t> pick(0, fragments.size() - 1);
  std::uniform_int_distribution<int> length(1, 12);
  int taken = 0;
  int declinedGood = 0;
  PlainLineReader reader;
  for (int line = 0; line < 20000; ++line) {
    std::u16string text;
    for (int n = length(random); n > 0; --n) text += fragments[pick(random)];
    SCOPED_TRACE(ToUtf8(text));
    // The entry rewrites the line up to its comment; the fast front end reads it as far.
    const std::u16string head = text.substr(0, text.find(u'\''));
    RecordingSink full;
    const std::u16string expected = RewriteExpression(head, full);
    const PlainDecline why = reader.Start(text);
    if (why != PlainDecline::None) {
      if (full.Codes.empty()) ++declinedGood;
      continue;
    }
    ++taken;
    ASSERT_EQ(reader.HeadLength(), head.size());
    ASSERT_EQ(full.Codes, std::vector<int>{});
    ASSERT_EQ(ListTokens(reader), ReadTokens(expected));
  }
  // Enough lines of both kinds: taken ones to compare, and good ones left to the full path.
  EXPECT_GT(taken, 1000);
  EXPECT_GT(declinedGood, 100);
}

TEST(RewriteExpressionTest, FastFrontEndTakesPlainLines) {
  const std::u16string_view lines[] = {
      u"y*x*x-lg(abs(661*5.9e-3/y)+1)/x", u"-(2) + SQRT(4) * pi", u"  1e3  ", u"true-false",
      u"(1)sin(2)", u"2.3E-3+.5e2", u"a = 5 , b==6", u"1 < = 2 == 3", u"2<==3", u"x = y <>",
      u"(-true)+(+e)", u"permutation(5,2)", u"2e12345678901234"};
  PlainLineReader reader;
  for (const std::u16string_view view : lines) {
    const std::u16string text(view);
    SCOPED_TRACE(ToUtf8(text));
    RecordingSink full;
    ASSERT_EQ(reader.Start(text), PlainDecline::None);
    const std::u16string expected = RewriteExpression(text, full);
    EXPECT_EQ(ListTokens(reader), ReadTokens(expected));
  }
}

// Each short reader declines the lines of its rule, for the reason it gives.
TEST(RewriteExpressionTest, FastFrontEndSaysWhyItDeclines) {
  const std::pair<std::u16string_view, PlainDecline> lines[] = {
      {u"1+\t2", PlainDecline::Character},        {u"x+$", PlainDecline::Character},
      {u"(1) (2)", PlainDecline::JuxtaposedGroups}, {u"2(3)", PlainDecline::GluedToGroup},
      {u"(2)x", PlainDecline::GluedToGroup},         {u"h sin(1)", PlainDecline::NoDelimiterAfter},
      {u"1.2.3", PlainDecline::NumberForm},          {u".", PlainDecline::NumberForm},
      {u"1e2.5", PlainDecline::Literal},             {u"2e", PlainDecline::Literal},
      {u"x2e3", PlainDecline::Literal},              {u"1 2", PlainDecline::NoDelimiterAfter},
      {u"2*INF", PlainDecline::ReservedName},        {u"pi=3", PlainDecline::ConstantAssigned},
      {u"7+mod", PlainDecline::WordOperator},      {u"x1or2", PlainDecline::WordOperator},
      {u"__1", PlainDecline::NameForm},              {u"(1+2", PlainDecline::Unbalanced},
      {u"   ", PlainDecline::Empty},
  };
  PlainLineReader reader;
  for (const auto& [line, why] : lines) {
    SCOPED_TRACE(ToUtf8(line));
    EXPECT_EQ(reader.Start(std::u16string(line)), why);
  }
}

// Long plain lines, cut a window at a time, give the tokens of their rewritten text: across
// the windows' ends fall pairs of delimiters (also with spaces between), runs of signs, the
// "0" before a sign, scientific literals, replaced names and upper-case names.
TEST(RewriteExpressionTest, FastFrontEndCutsLongLinesAWindowAtATime) {
  const std::u16string_view operands[] = {u"x",      u"Yz",    u"1.5",   u"2e-3",   u"1E+2", u"true", u"PI",
                                          u"sqrt(4)", u"(-1)", u"(+x)", u"ABS(-2)", u"e",    u"7.",  u"12345678901234567"};
  // No "=" begins an operator: after a constant the fast front end leaves "=" to the
  // step-by-step rewriting.
  const std::u16string_view operators[] = {u"+", u"-", u"*", u"/", u"^", u"<", u"<=", u"< =", u"<==", u"< = =",
                                           u">", u">=", u"<>", u",", u"--+-", u" - ", u"<", u"> ", u"<>="};
  std::mt19937 random(20261224);
  PlainLineReader reader;
  for (const std::size_t pieces : {100, 127, 128, 129, 255, 256, 257, 600, 2000}) {
    for (int round = 0; round < 3; ++round) {
      std::u16string line;
      for (std::size_t i = 0; i < pieces; ++i) {
        if (i > 0) line += operators[random() % std::size(operators)];
        line += operands[random() % std::size(operands)];
      }
      if (round == 1) line += u"<";  // a delimiter at the very end
      if (round == 2) line += u"<>";  // a pair at the very end, which stays two delimiters
      SCOPED_TRACE(std::to_string(pieces) + " pieces, round " + std::to_string(round) + ", " +
                   std::to_string(line.size()) + " characters");
      RecordingSink full;
      const std::u16string rewritten = RewriteExpression(line, full);
      ASSERT_EQ(full.Codes, std::vector<int>{});
      ASSERT_EQ(reader.Start(line), PlainDecline::None);
      EXPECT_EQ(ListTokens(reader), ReadTokens(rewritten));
    }
  }
  // A line the fast front end does not take is refused as a whole, before any token.
  EXPECT_EQ(reader.Start(std::u16string(5000, u'1') + u"+(2"), PlainDecline::Unbalanced);
}

}  // namespace
}  // namespace numbrel
