// The engine's front end against the reference entry (normalization table, step-by-step
// rewriting, tokenizer and evaluator), bit for bit, on random lines of the whole language.

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/Unicode.h"
#include "engine/Conversions.h"
#include "engine/EngineState.h"
#include "engine/FrontEnd.h"
#include "engine/reference/Comparison.h"
#include "engine/reference/ReferenceEngine.h"
#include "functions/Functions.h"

namespace numbrel {
namespace {

using reference::LineOutcome;
using reference::ReferenceEngine;

// Pieces of lines: numbers of every shape, names that are variables, functions, aliases,
// constants and word operators in any case, every operator, blanks, line breaks, full-width
// and stray characters, and comments.
constexpr std::array<std::u16string_view, 96> Fragments = {
    u"0", u"1", u"2", u"7", u"10", u"255", u"0.5", u".5", u"5.", u"3.25", u"123456789012345678",
    u"1e3", u"2.5E-3", u"1e+2", u"4e", u"1e2.5", u".e5", u"2ex", u"1e400", u"0.1e-330", u"1.2.3",
    u"x", u"Y", u"ab", u"x1", u"_t", u"h", u"e", u"E", u"pi", u"Pi", u"true", u"FALSE", u"inf",
    u"eps", u"sin", u"cos", u"tan", u"abs", u"sqr", u"sqrt", u"ln", u"lg", u"log", u"exp", u"int",
    u"fix", u"sgn", u"round", u"max", u"min", u"sum", u"mean", u"std", u"cov", u"prod", u"fac",
    u"iif", u"not", u"short", u"rnd", u"HSIN", u"average", u"and", u"or", u"Xor", u"mod", u"div",
    u"eqv", u"+", u"-", u"*", u"/", u"\\", u"%", u"^", u"=", u"==", u"<>", u">=", u"<=", u"<",
    u">", u"&", u"|", u"!", u"~", u",", u" ", u"\t", u"\r\n", u"\n", u"$", u"中", u"'c", u"１＋",
};
// Fragments 0..13 are well-formed numbers, 14..20 malformed ones, 21..32 names and constants
// that may stand anywhere, 33 and 34 reserved words, 35..62 functions and aliases.
constexpr std::array<std::u16string_view, 21> Operators = {
    u"+", u"-", u"*", u"/", u"\\", u"%", u"^", u"==", u"<>", u">=", u"<=", u"<", u">", u"&", u"|",
    u"!", u"~", u",", u" and ", u" Or ", u" mod "};

// Builds well-formed expressions most of the time; the fragments put in now and then, the
// bare words and the loose spaces make the rest.
class LineMaker {
 public:
  explicit LineMaker(std::mt19937& random) : random_(random) {}

  std::u16string Line() {
    std::u16string line;
    Expression(line, 0);
    for (std::size_t n = Pick(4) == 0 ? 1 + Pick(3) : 0; n > 0; --n) {
      line.insert(Pick(line.size() + 1), Fragments[Pick(Fragments.size())]);
    }
    return line;
  }

 private:
  std::size_t Pick(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

  void Expression(std::u16string& out, int depth) {
    Term(out, depth);
    for (std::size_t n = Pick(3); n > 0; --n) {
      out += Operators[Pick(Operators.size())];
      Term(out, depth);
    }
  }

  void Term(std::u16string& out, int depth) {
    if (Pick(5) == 0) out += Pick(2) ? u"-" : u"+";
    if (Pick(8) == 0) out += u' ';
    const std::size_t kind = depth > 3 ? 0 : Pick(6);
    if (kind == 0) {
      out += Fragments[Pick(14)];  // a well-formed number
    } else if (kind == 1) {
      if (Pick(4) == 0) {
        out += Fragments[21 + Pick(4)];
        out += u'=';
      }
      out += Fragments[21 + Pick(12)];  // a name or a constant that may stand anywhere
    } else if (kind == 2 || kind == 3) {
      out += Fragments[35 + Pick(28)];  // a function
      out += u'(';
      Expression(out, depth + 1);
      out += u')';
    } else {
      out += u'(';
      Expression(out, depth + 1);
      out += u')';
    }
  }

  std::mt19937& random_;
};

// Lines of the plain characters, most of them well formed: numbers of every length, signs,
// groups, spaces, and now and then a stray character.
std::u16string PlainArithmeticLine(std::mt19937& random) {
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::u16string line;
  int open = 0;
  const int items = 1 + pick(8);
  for (int item = 0; item < items; ++item) {
    while (pick(4) == 0) line += pick(2) ? u'-' : u'+';
    if (pick(5) == 0) line += u' ';
    while (pick(4) == 0 && open < 70) {
      line += u'(';
      ++open;
      if (pick(3) == 0) line += pick(2) ? u'-' : u'+';
    }
    const int digits = pick(10) == 0 ? 14 + pick(6) : 1 + pick(4);
    const int point = pick(3) == 0 ? pick(digits + 1) : -1;
    for (int d = 0; d < digits; ++d) {
      if (d == point) line += u'.';
      line += static_cast<char16_t>(u'0' + (d == 0 && pick(3) == 0 ? 0 : pick(10)));
    }
    if (point == digits) line += u'.';
    while (open > 0 && pick(3) == 0) {
      line += u')';
      --open;
    }
    if (pick(6) == 0) line += u' ';
    if (item + 1 < items) line += u"+-*/^"[pick(5)];
  }
  while (open > 0 && pick(8) != 0) {
    line += u')';
    --open;
  }
  if (pick(25) == 0) line.insert(static_cast<std::size_t>(pick(static_cast<int>(line.size()) + 1)), 1, u"().+ x\t,"[pick(8)]);
  return line;
}

class RecordingPresenter final : public MessagePresenter {
 public:
  void ShowMessage(std::u16string_view, std::u16string_view text) override { Codes.push_back(reference::CodeOfMessage(text)); }
  std::vector<std::optional<int>> Codes;
};

// Both entries side by side, fed the same lines.
class Pair {
 public:
  explicit Pair(std::int32_t approximateBit) {
    engine_.SetApproximateBit(approximateBit);
    reference_.SetApproximateBit(approximateBit);
  }

  /// Gives the engine a host function whose name no line holds: from then on it reads every
  /// line through the rewriting and calls its functions through the host functions' dispatcher.
  void AddHostFunction() {
    ASSERT_EQ(engine_.DefineFunction("zzhost", 1, 1, [](FunctionArguments args) { return args[0]; }), Status::Ok);
  }

  /// Returns the first difference, or the empty text.
  std::string Evaluate(const std::u16string& line) {
    presenter_.Codes.clear();
    LineOutcome mine{u"", line, std::nullopt};
    mine.Result = engine_.GetExpressionValue(mine.ExpAfter);
    if (!presenter_.Codes.empty()) mine.ShownCode = presenter_.Codes.front();
    LineOutcome theirs{u"", line, std::nullopt};
    theirs.Result = reference_.GetExpressionValue(theirs.ExpAfter);
    codes_.insert(reference_.ErrorCodes().begin(), reference_.ErrorCodes().end());
    if (theirs.Result != ErrorResult && !theirs.Result.empty()) ++valued_;
    if (presenter_.Codes.size() > 1) return "more than one message box";
    return reference::Difference(engine_, mine, reference_, theirs);
  }

  std::string ReadVariables() {
    for (const std::u16string_view name : {u"x", u" y ", u"ab", u"X", u"h"}) {
      if (std::string difference = reference::VariableDifference(engine_, reference_, name); !difference.empty()) {
        return difference;
      }
    }
    return {};
  }

  void ClearVarList() {
    engine_.ClearVarList();
    reference_.ClearVarList();
  }

  const std::set<EvalErrorCode>& Codes() const { return codes_; }
  int Valued() const { return valued_; }

 private:
  RecordingPresenter presenter_;
  EngineState engine_{&StandardFunctions(), &presenter_};
  ReferenceEngine reference_{&StandardFunctions()};
  std::set<EvalErrorCode> codes_;
  int valued_ = 0;
};

std::vector<std::int32_t> EverySetting() {
  std::vector<std::int32_t> settings = {-1000, -2, -1, 23, 24, 25, 1000};
  for (std::int32_t places = 0; places <= 22; ++places) settings.push_back(places);
  return settings;
}

TEST(FrontEndTest, AgreesWithTheStepByStepReferenceOnRandomLines) {
  constexpr int LinesPerSetting = 3000;
  std::set<EvalErrorCode> codes;
  for (const std::int32_t setting : EverySetting()) {
    std::mt19937 random(static_cast<std::uint32_t>(20261224 + setting));
    LineMaker maker(random);
    Pair pair(setting);
    for (int n = 0; n < LinesPerSetting; ++n) {
      const std::u16string line = maker.Line();
      SCOPED_TRACE("\"" + ToUtf8(line) + "\" at ApproximateBit " + std::to_string(setting));
      ASSERT_EQ(pair.Evaluate(line), "");
      if (n % 50 == 0) {
        ASSERT_EQ(pair.ReadVariables(), "");
      }
      if (n % 400 == 399) pair.ClearVarList();
    }
    // Enough lines reach a value, or the comparison of numbers shows little.
    EXPECT_GT(pair.Valued(), LinesPerSetting / 10);
    codes.insert(pair.Codes().begin(), pair.Codes().end());
  }
  // The lines reach every error code.
  EXPECT_EQ(codes.size(), EvalErrorCodeCount);
}

// An engine with host functions leaves the fast front end and the built-in dispatcher's direct
// call aside; for the language without them it must give exactly what the reference gives.
TEST(FrontEndTest, AnEngineWithHostFunctionsAgreesWithTheReference) {
  for (const std::int32_t setting : {-1, 0, 3, 22}) {
    std::mt19937 random(static_cast<std::uint32_t>(20270102 + setting));
    LineMaker maker(random);
    Pair pair(setting);
    pair.AddHostFunction();
    for (int n = 0; n < 3000; ++n) {
      const std::u16string line = n % 3 == 0 ? PlainArithmeticLine(random) : maker.Line();
      SCOPED_TRACE("\"" + ToUtf8(line) + "\" at ApproximateBit " + std::to_string(setting));
      ASSERT_EQ(pair.Evaluate(line), "");
      if (n % 50 == 0) {
        ASSERT_EQ(pair.ReadVariables(), "");
      }
    }
  }
}

// Plain arithmetic with deep groups and long numbers, which the fast front end takes.
TEST(FrontEndTest, AgreesWithTheReferenceOnPlainArithmetic) {
  std::mt19937 random(20261222);
  const std::int32_t settings[] = {-1, 0, 2, 15, 22};
  int taken = 0;
  const int lines = 20000;
  PlainLineReader reader;
  for (int n = 0; n < lines; ++n) {
    const std::u16string line = PlainArithmeticLine(random);
    const std::int32_t setting = settings[n % 5];
    taken += reader.Start(line) == PlainDecline::None;
    Pair pair(setting);
    SCOPED_TRACE("\"" + ToUtf8(line) + "\" at ApproximateBit " + std::to_string(setting));
    ASSERT_EQ(pair.Evaluate(line), "");
  }
  // Most generated lines are well formed; the front end must take them, or this test shows little.
  EXPECT_GT(taken, lines / 2);
}

// Lines about as long as the longest cut into tokens in advance, on both sides of that bound:
// plain ones, which the fast front end takes, and joins of random lines.
TEST(FrontEndTest, AgreesWithTheReferenceAroundTheLongestLineCutInAdvance) {
  const std::u16string_view fragments[] = {u"x=x+1.5e-3*(y-2)^2", u"sin(x)/-(2)+1e2,3", u"x<=y==(x<>2)"};
  std::mt19937 random(20261225);
  LineMaker maker(random);
  for (const std::int32_t setting : {-1, 3}) {
    Pair pair(setting);
    for (const std::size_t length : {MaxCutLength - 1, MaxCutLength, MaxCutLength + 1, 3 * MaxCutLength}) {
      for (const std::u16string_view fragment : fragments) {
        std::u16string line(fragment);
        while (line.size() + fragment.size() + 1 <= length) line.append(u"+").append(fragment);
        line.resize(length, u' ');
        SCOPED_TRACE("fragment \"" + ToUtf8(fragment) + "\", " + std::to_string(length) + " characters");
        ASSERT_EQ(pair.Evaluate(line), "");
        ASSERT_EQ(pair.ReadVariables(), "");
        // The same line before a comment, also right after a delimiter or a pair that ends it.
        for (const std::u16string_view comment : {u"'c", u" '中文 comment", u"<'x", u"<='", u"+ 'y"}) {
          std::u16string commented = line;
          commented.append(comment);
          SCOPED_TRACE("with the comment \"" + ToUtf8(comment) + "\"");
          ASSERT_EQ(pair.Evaluate(commented), "");
        }
      }
      std::u16string joined = maker.Line();
      while (joined.size() < length) joined.append(u"+").append(maker.Line());
      SCOPED_TRACE("\"" + ToUtf8(joined) + "\"");
      ASSERT_EQ(pair.Evaluate(joined), "");
    }
  }
}

// Lines that each fast way of the front end takes, next to the ones it must leave alone.
TEST(FrontEndTest, AgreesWithTheReferenceOnChosenLines) {
  const std::u16string_view lines[] = {
      u"1+2*3", u"-(2)+3", u"(-1)^2", u"--3", u"2^3^2", u"1.5e3+2", u"0.1+0.2", u"1/3*3", u"2^0.5",
      u"9007199254740993*1", u"1e308*10", u"1/0", u"(1", u"1)", u")(", u"x=5", u"x+x*2", u"pi*2",
      u"sin(pi/2)+cos 0", u"cos+1", u"max(1,2,3)", u"max 4", u"sum", u"a=1,b=2", u"1 + (2)", u"1\t2", u"1\r\n+2",
      u"ｓｉｎ（０）", u"1e5e3", u"2ex", u"x 1", u"1x", u"INF", u"pi=3", u"pi==3", u"true and false",
      u"7 DIV 2 mod 3", u"  12  'c", u"'", u" ", u"", u"\t", u"12345678901234567890", u".5", u"5.",
      u"1..2", u"((((1))))", u"-+-+1", u"(+-1)", u"3%0", u"2147483648 and 1", u"0^-1", u"(-8)^(1/3)",
      u"1,2", u"2e3+comb", u"1,2", u"1E-2*max", u"3e+1^2", u"1/2e3", u"-4e-400", u"7e400", u"1e308*10e1",
      u"x=1e308*10", u"x/0", u"-x/0", u"(0-x)/0+1", u"(x-x)/0",
      u"9.1E+49cov(mutation(4,2)", u"2e5x(1", u"2E5 sin(1",
      // The longest names, aliases that the rewriting replaces.
      u"permutation(5,2)+COMBINATION(6,3)", u"x=combination (4)", u"Permutation",
      // Comments after a plain head, which the fast front end reads as far as the comment, and
      // after heads it declines or that normalization makes plain.
      u"5 '", u"x=1'c", u"1+ 'c", u"(1 '1)", u"a>= 'x", u"a<>'", u"2e3'x", u"x'", u"sin(1)'＇",
      u"1'中文", u"１'x", u"1+1 ’x", u"1+1＇x'y", u"pi ''", u" 'x", u"x and 1 'y", u"(1)(2) 'y",
      u"1 2 'z"};
  for (const std::int32_t setting : {-1, 0, 2, 15}) {
    Pair pair(setting);
    for (const std::u16string_view line : lines) {
      SCOPED_TRACE("\"" + ToUtf8(line) + "\" at ApproximateBit " + std::to_string(setting));
      ASSERT_EQ(pair.Evaluate(std::u16string(line)), "");
    }
    ASSERT_EQ(pair.ReadVariables(), "");
  }
}

}  // namespace
}  // namespace numbrel
