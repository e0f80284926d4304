// What a program that embeds the engine through numbrel/numbrel.h relies on: a default engine
// with the functions, the first and the last error, variables in and out, host functions and
// the messages in both languages.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Unicode.h"
#include "numbrel/numbrel.h"

namespace numbrel {
namespace {

// Holds its own copies of both strings, so a recorded message stays valid after the call that
// delivered it.
struct Message {
  std::u16string Caption;
  std::u16string Text;
};

// Keeps the messages in the order they arrive, so a test can check how many were shown as well as
// what they said.
class RecordingPresenter final : public MessagePresenter {
 public:
  void ShowMessage(std::u16string_view caption, std::u16string_view text) override {
    // The parameters are views that need not outlive the call, so both are copied into owning
    // strings.
    Messages.push_back({std::u16string(caption), std::u16string(text)});
  }
  std::vector<Message> Messages;
};

// Passes on only the result text. What went wrong stays in the engine, so the tests read
// ErrorNumber, FirstErrorCode or ErrorDetail after this call and before the next evaluation
// replaces them.
std::string Eval(EngineState& engine, std::string_view line) { return engine.GetExpressionValue(line).Result; }

// The engine a host gets without naming a dispatcher used to read "sqrt(16)" as the group
// "(16)": a function name without functions gave its argument back, with no error.
TEST(EmbeddingTest, ADefaultEngineHasTheFunctions) {
  EngineState engine;
  EXPECT_EQ(Eval(engine, "sqrt(16)"), "4");
  // The result is rounded to 15 significant digits: sin(1) is 0.84147098480789650..., which ends
  // in 897 here.
  EXPECT_EQ(Eval(engine, "sin(1)"), "0.841470984807897");
  EXPECT_EQ(Eval(engine, "max(1,7,3)"), "7");
  EXPECT_EQ(engine.ErrorNumber(), -1);
}

TEST(EmbeddingTest, AnEngineWithoutFunctionsRefusesEveryFunctionName) {
  // A null dispatcher is accepted. It takes away the function names but not the operators, as the
  // last line of the test checks on the same engine.
  EngineState engine(nullptr);
  for (const std::string_view line : {"sqrt(16)", "sin(1)", "1+max(1,2)"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Eval(engine, line), "Error");
    EXPECT_EQ(engine.ErrorNumber(), 4);
    EXPECT_EQ(engine.FirstErrorCode(), 4);
  }
  EXPECT_EQ(Eval(engine, "2*3"), "6");
}

// Both codes are -1 when the line raises no error, because 0 is a real error code.
struct ErrorCase {
  std::string_view Line;
  int First;
  int Last;
};

// The message box shows the first error, ErrorNumber reports the last.
TEST(EmbeddingTest, TellsTheFirstErrorFromTheLast) {
  RecordingPresenter presenter;
  // The engine is given the addresses of the dispatcher and the presenter, so the presenter is
  // declared first and outlives it.
  EngineState engine(&StandardFunctions(), &presenter);
  // One line can raise several errors. "1/0+3=4" raises 5 for the division and then 0 for the "="
  // after a number, so First is 5 and Last is 0. A blank line is error 2, while a line that starts
  // with an apostrophe evaluates without error.
  const ErrorCase cases[] = {
      {"2ex", 5, 4}, {"1e2.5", 5, 8}, {".e5", 5, 8}, {"1/0+3=4", 5, 0}, {"1x", 4, 4}, {"1+1", -1, -1},
      {"   ", 2, 2}, {"'note", -1, -1},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.Line);
    // The presenter is shared by all rows, so it is emptied to make the count below belong to this
    // line alone.
    presenter.Messages.clear();
    Eval(engine, c.Line);
    EXPECT_EQ(engine.FirstErrorCode(), c.First);
    EXPECT_EQ(engine.ErrorNumber(), c.Last);
    if (c.First >= 0) {
      // One message is expected even where two errors were raised. The check is an ASSERT because
      // the next line indexes the first element.
      ASSERT_EQ(presenter.Messages.size(), 1u);
      // Index 4 is where the default Chinese text has the error digit; the English text has it at
      // index 14. Adding the code to u'0' yields a single character, so this works for codes 0 to
      // 9 only.
      EXPECT_EQ(presenter.Messages[0].Text.substr(4, 1), std::u16string(1, static_cast<char16_t>(u'0' + c.First)));
    } else {
      EXPECT_TRUE(presenter.Messages.empty());
    }
  }
}

struct DetailCase {
  std::u16string Line;
  int First;
  std::u16string Detail;
};

// The text at which the first error was raised, whichever stage raised it.
TEST(EmbeddingTest, NamesWhereTheFirstErrorWasRaised) {
  EngineState engine;
  // With showing switched off, the code and the detail are still recorded, and those are what the
  // test reads.
  engine.SetErrorShowEnabled(false);
  // A 1 followed by 320 zeros is 1e320, beyond the largest double of about 1.8e308, so the literal
  // itself overflows. The expected detail is the whole literal, uncut.
  const std::u16string longLiteral = u"1" + std::u16string(320, u'0');
  // The detail is the engine's own spelling, not always the typed one: "PI" comes back as "pi",
  // "mod" as "%" and "sqrt" as "sqr". With two failures in a line the one evaluated first counts:
  // "ln(0)+1/0" names "ln", "1/0+ln(0)" names "/". The overflow rows sit just past the limit: 170!
  // still fits a double and 171! does not.
  const DetailCase cases[] = {
      {u"1x=9.5", 4, u"1x"},           {u"2 + 2abc", 4, u"2abc"},       {u"2ex", 5, u"2ex"},
      {u"1e2.5", 5, u"1e2.5"},         {u".e5", 5, u".e5"},             {u"3*1E*2", 5, u"1e"},
      {u"inf", 7, u"inf"},             {u"PI = 3", 7, u"pi"},           {u"x$", 8, u"x$"},
      {u"a b=1", 8, u"a b"},           {u"(1+2", 1, u"("},              {u"1+2)", 1, u")"},
      {u"(1)(2)", 0, u")("},           {u"x(1)", 0, u"x"},              {u"3=4", 0, u"="},
      {u"a\nb", 3, u"\n"},             {u"sqrt(-1)", 5, u"sqr"},        {u"ln(0)+1/0", 5, u"ln"},
      {u"1/0+ln(0)", 5, u"/"},         {u"5 mod 0", 5, u"%"},           {u"2^1024", 6, u"^"},
      {u"fac(171)", 6, u"fac"},        {u"not(3000000000)", 6, u"not"}, {u"arcsec(1)", 9, u"arcsec"},
      {longLiteral, 6, longLiteral},  {u"   ", 2, u""},                 {u"1+1", -1, u""},
  };
  for (const DetailCase& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Line));
    // The call gets a copy, so the const row can still be compared whatever happens to the
    // argument.
    std::u16string line = c.Line;
    engine.GetExpressionValue(line);
    EXPECT_EQ(engine.FirstErrorCode(), c.First);
    // Both sides are converted to UTF-8 so that a failure prints readable text.
    EXPECT_EQ(ToUtf8(engine.ErrorDetail()), ToUtf8(c.Detail));
  }
}

// A presenter that shows the detail after the message reads the error it is shown for.
TEST(EmbeddingTest, TellsThePresenterTheErrorItShows) {
  // Queries the engine from inside ShowMessage, so the code and the detail must already be set
  // when the presenter is called.
  class DetailPresenter final : public MessagePresenter {
   public:
    void ShowMessage(std::u16string_view, std::u16string_view) override {
      Seen.emplace_back(Engine->FirstErrorCode(), Engine->ErrorDetail());
    }
    const EngineState* Engine = nullptr;
    std::vector<std::pair<int, std::u16string>> Seen;
  } presenter;
  EngineState engine(&StandardFunctions(), &presenter);
  // Engine and presenter need each other's address. The presenter is built first with a null
  // pointer, which must be filled in before the first evaluation that can show an error.
  presenter.Engine = &engine;
  Eval(engine, "1x=9.5");
  Eval(engine, "1+1");
  Eval(engine, "2ex");
  // The "1+1" between the two failures adds no entry.
  const std::vector<std::pair<int, std::u16string>> expected = {{4, u"1x"}, {5, u"2ex"}};
  EXPECT_EQ(presenter.Seen, expected);
}

TEST(EmbeddingTest, SetsAndReadsVariables) {
  EngineState engine;
  // Names are folded to lower case when stored, so "Rate" here, "rate" in the expression and
  // "TOTAL" in the lookup below all find their variable. The expression gives 0.25 * 8 = 2.
  EXPECT_EQ(engine.SetVariable("Rate", 0.25), Status::Ok);
  EXPECT_EQ(engine.SetVariable(u"n", 8), Status::Ok);
  EXPECT_EQ(Eval(engine, "total = rate * N"), "2");
  EXPECT_EQ(engine.Variable("TOTAL"), std::optional<double>(2));
  EXPECT_EQ(engine.Variable(u"rate"), std::optional<double>(0.25));
  EXPECT_EQ(engine.Variable("missing"), std::nullopt);
  // Lookup ignores case but does not trim: the leading space makes this another name.
  EXPECT_EQ(engine.Variable(" rate"), std::nullopt);
  // The control's own lookup keeps its exact rule.
  EXPECT_EQ(engine.GetVariableValue(std::string_view("Rate")), "");

  std::vector<std::pair<std::u16string, double>> seen;
  for (const VariableView variable : engine.Variables()) seen.emplace_back(variable.Name, variable.Value);
  // Variables come out in the order they were created, not sorted by name.
  const std::vector<std::pair<std::u16string, double>> expected = {{u"rate", 0.25}, {u"n", 8}, {u"total", 2}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(engine.Variables().size(), 3u);

  EXPECT_EQ(engine.SetVariable("n", 9), Status::Ok);
  // Setting "n" again replaces its value in place, so it stays second. "total" stays 2, because
  // the assignment stored a value and not the formula. In this listing 0.25 has no leading zero,
  // each number follows a space, and the last line also ends in \r\n.
  EXPECT_EQ(engine.VarsList(), u"rate\t=\t .25\r\nn\t=\t 9\r\ntotal\t=\t 2\r\n");
  // NaN and infinity are refused, and the variable keeps its earlier value of 9.
  EXPECT_EQ(engine.SetVariable("n", std::numeric_limits<double>::quiet_NaN()), Status::InvalidValue);
  EXPECT_EQ(engine.SetVariable("n", -std::numeric_limits<double>::infinity()), Status::InvalidValue);
  EXPECT_EQ(engine.Variable("n"), std::optional<double>(9));
  engine.ClearVarList();
  EXPECT_TRUE(engine.Variables().empty());
}

struct NameCase {
  std::string_view Name;
  Status Expected;
};

// The names a host may give its variables and functions: exactly those an expression reads as
// one name of its own.
TEST(EmbeddingTest, RefusesNamesTheLanguageReadsOtherwise) {
  // An operator word inside a name does no harm in "order" or "x_or_y", but "x1mod2" and "x1e5"
  // are refused. Underscores alone or followed by a digit are not enough, while "__x" is accepted.
  // Reserved names are matched without regard to case.
  const NameCase cases[] = {
      {"x", Status::Ok},           {"X_1", Status::Ok},         {"__x", Status::Ok},
      {"for", Status::Ok},         {"order", Status::Ok},       {"x_or_y", Status::Ok},
      {"sin", Status::ReservedName}, {"Sqrt", Status::ReservedName}, {"harcsin", Status::ReservedName},
      {"true", Status::ReservedName}, {"E", Status::ReservedName},  {"eps", Status::ReservedName},
      {"div", Status::ReservedName}, {"eqv", Status::ReservedName},
      {"", Status::InvalidName},   {"9x", Status::InvalidName}, {"_", Status::InvalidName},
      {"_1", Status::InvalidName}, {"a b", Status::InvalidName}, {"a\t", Status::InvalidName},
      {"a.b", Status::InvalidName}, {"a$", Status::InvalidName}, {"x1e5", Status::InvalidName},
      {"x1mod2", Status::InvalidName}, {"ｘ", Status::InvalidName},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh engine for each row keeps the counts below at 0 or 1.
    EngineState engine;
    EXPECT_EQ(engine.SetVariable(c.Name, 1), c.Expected);
    // The name has just been set as a variable, and that does not stop it from becoming a
    // function. The opposite order is refused with FunctionName, as
    // KeepsHostFunctionsToTheirEngine checks.
    EXPECT_EQ(engine.DefineFunction(c.Name, 1, 1, [](FunctionArguments) { return 1.0; }), c.Expected);
    EXPECT_EQ(engine.VariableCount(), c.Expected == Status::Ok ? 1u : 0u);
    EXPECT_EQ(engine.HostFunctionCount(), c.Expected == Status::Ok ? 1u : 0u);
  }
}

TEST(EmbeddingTest, CallsHostFunctionsAsBuiltInOnes) {
  EngineState engine;
  engine.SetErrorShowEnabled(false);
  std::vector<std::vector<double>> calls;
  // The two numbers are the least and the greatest argument count, here exactly two. Returning
  // nullopt reports a failed call, which the engine turns into error 5.
  ASSERT_EQ(engine.DefineFunction("hyp", 2, 2,
                                  [&calls](FunctionArguments args) -> std::optional<double> {
                                    // Recorded before the sign check, so a call that fails is
                                    // counted too.
                                    calls.emplace_back(args.begin(), args.end());
                                    if (args[0] < 0 || args[1] < 0) return std::nullopt;
                                    return std::sqrt(args[0] * args[0] + args[1] * args[1]);
                                  }),
            Status::Ok);
  // Takes one argument or more. The exception does not reach the caller of the engine; it ends as
  // error 5, like a nullopt.
  ASSERT_EQ(engine.DefineFunction("boom", 1, AnyArgumentCount,
                                  [](FunctionArguments) -> std::optional<double> { throw std::runtime_error("no"); }),
            Status::Ok);
  struct Row {
    std::string_view Line;
    std::string_view Result;
    int Error;
  };
  const Row rows[] = {
      {"hyp(3,4)", "5", -1},
      {"HYP (3, 4) + 1", "6", -1},
      {"-hyp(6,8)", "-10", -1},
      {"x = hyp(5, 12)", "13", -1},
      {"hyp(3)", "Error", 5},
      {"hyp(1,2,3)", "Error", 5},
      {"hyp(-3,4)", "Error", 5},
      {"boom(1)", "Error", 5},
      {"hyp(3,4)(1)", "Error", 0},
      {"2hyp(3,4)", "Error", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Line);
    EXPECT_EQ(Eval(engine, row.Line), row.Result);
    EXPECT_EQ(engine.ErrorNumber(), row.Error);
  }
  // Only five rows reach the function: the four that succeed and "hyp(-3,4)". A wrong argument
  // count is rejected without a call, and so are the two rows with error 0.
  EXPECT_EQ(calls.size(), 5u);
  Eval(engine, "hyp(-3, 4)");
  EXPECT_EQ(engine.ErrorDetail(), u"hyp");
  EXPECT_EQ(calls[3], (std::vector<double>{5, 12}));
  EXPECT_EQ(engine.Variable("x"), std::optional<double>(13));
  // A failed call leaves the argument's value, as a built-in's domain error does.
  EXPECT_EQ(Eval(engine, "y = hyp(-3, 4)"), "Error");
  // The assignment is carried out although the result is "Error"; 4 is the second argument of the
  // failed call.
  EXPECT_EQ(engine.Variable("y"), std::optional<double>(4));
  // The control's own 43 functions are not changed: every built-in name is refused.
  EXPECT_EQ(engine.DefineFunction("max", 1, 1, [](FunctionArguments) { return 0.0; }), Status::ReservedName);
  EXPECT_EQ(Eval(engine, "max(1,2)"), "2");
}

// Engines share nothing: a host function is its own engine's.
TEST(EmbeddingTest, KeepsHostFunctionsToTheirEngine) {
  EngineState first;
  EngineState second;
  second.SetErrorShowEnabled(false);
  ASSERT_EQ(first.DefineFunction("twice", 1, 1, [](FunctionArguments args) { return 2 * args[0]; }), Status::Ok);
  EXPECT_EQ(Eval(first, "twice(21)"), "42");
  EXPECT_EQ(Eval(second, "twice(21)"), "Error");
  EXPECT_EQ(second.ErrorNumber(), 0);  // a name glued to "(" that is no function
  EXPECT_EQ(second.SetVariable("twice", 1), Status::Ok);
  // The same name was free in the other engine; here a host function holds it.
  EXPECT_EQ(first.SetVariable("twice", 1), Status::FunctionName);
}

// A name of one letter, which the fast front end always reads as a variable, and a long line,
// which it reads a window at a time, both call the host function.
TEST(EmbeddingTest, CallsHostFunctionsOfAnyNameInLinesOfAnyLength) {
  EngineState engine;
  ASSERT_EQ(engine.DefineFunction("F", 1, 1, [](FunctionArguments args) { return args[0] + 1; }), Status::Ok);
  // f(1) is 2, F (2) is 3 and f(f(0)) is f(1) = 2, so the sum is 2 + 3 * 2 = 8.
  EXPECT_EQ(Eval(engine, "f(1) + F (2) * f(f(0))"), "8");
  std::string line = "0";
  // Builds a line of 10001 characters with 2000 calls, each worth 2.
  for (int i = 0; i < 2000; ++i) line += "+f(1)";
  EXPECT_EQ(Eval(engine, line), "4000");
  EXPECT_EQ(engine.ErrorNumber(), -1);
}

TEST(EmbeddingTest, KeepsItsTablesWhileAHostFunctionRuns) {
  EngineState engine;
  Status inside = Status::Ok;
  bool threw = false;
  ASSERT_EQ(engine.DefineFunction("meddle", 1, 1,
                                  [&](FunctionArguments args) -> std::optional<double> {
                                    // The tables are locked during the call, so this returns Busy
                                    // and "other" is not created.
                                    inside = engine.SetVariable("other", 1);
                                    engine.ClearVarList();
                                    try {
                                      // A nested evaluation on the same engine throws
                                      // std::logic_error. It is caught here so that the function
                                      // can return normally and the outer line can finish.
                                      engine.GetExpressionValue(std::string_view("1"));
                                    } catch (const std::logic_error&) {
                                      threw = true;
                                    }
                                    return args[0];
                                  }),
            Status::Ok);
  EXPECT_EQ(Eval(engine, "v = meddle(2)"), "2");
  EXPECT_EQ(inside, Status::Busy);
  EXPECT_TRUE(threw);
  EXPECT_EQ(engine.Variable("v"), std::optional<double>(2));
  // Only "v" exists, assigned after the function returned.
  EXPECT_EQ(engine.VariableCount(), 1u);
}

TEST(EmbeddingTest, LimitsTheHostFunctionsItHolds) {
  EngineState engine;
  for (std::size_t i = 0; i < MaxHostFunctions; ++i) {
    // The index is captured by value because the function is called after the loop has ended. Each
    // function returns its own index and ignores its argument.
    ASSERT_EQ(engine.DefineFunction("f" + std::to_string(i) + "x", 1, 1, [i](FunctionArguments) { return double(i); }),
              Status::Ok);
  }
  EXPECT_EQ(engine.DefineFunction("onemore", 1, 1, [](FunctionArguments) { return 0.0; }), Status::TooManyFunctions);
  // Replacing one is still possible.
  EXPECT_EQ(engine.DefineFunction("f7x", 1, 1, [](FunctionArguments args) { return -args[0]; }), Status::Ok);
  // f199x gives 199 and the replaced f7x gives -1, hence 198; the old f7x would have made it 206.
  // The line needs MaxHostFunctions to be at least 200.
  EXPECT_EQ(Eval(engine, "f199x(0) + f7x(1)"), "198");
}

TEST(EmbeddingTest, ShowsTheMessagesInEitherLanguage) {
  RecordingPresenter presenter;
  EngineState engine(&StandardFunctions(), &presenter);
  EXPECT_EQ(engine.Messages(), MessageLanguage::Chinese);
  engine.SetMessages(MessageLanguage::English);
  // Switching the language also switches the default window caption, and switching back restores
  // the Chinese one.
  EXPECT_EQ(engine.ErrorWindowCaption(), EnglishDefaultErrorWindowCaption);
  Eval(engine, "1/0");
  ASSERT_EQ(presenter.Messages.size(), 1u);
  EXPECT_EQ(ToUtf8(presenter.Messages[0].Text),
            "Error number: 5\r\nError message: A function argument (or an operand of an operator) is invalid or wrong!");
  EXPECT_EQ(presenter.Messages[0].Caption, EnglishDefaultErrorWindowCaption);
  engine.SetMessages(MessageLanguage::Chinese);
  EXPECT_EQ(engine.ErrorWindowCaption(), DefaultErrorWindowCaption);
  // Goes through each code from 0 up to the count, so a new error code without an English text of
  // its own fails here.
  for (std::size_t code = 0; code < EvalErrorCodeCount; ++code) {
    const auto error = static_cast<EvalErrorCode>(code);
    EXPECT_FALSE(EvalErrorMessage(error, MessageLanguage::English).empty());
    EXPECT_NE(EvalErrorMessage(error, MessageLanguage::English), EvalErrorMessage(error));
  }
}

TEST(EmbeddingTest, TellsItsVersion) {
  EXPECT_STREQ(Version(), NUMBREL_VERSION_STRING);
  // The number packs both parts, so version 2.3 would be 203.
  EXPECT_EQ(NUMBREL_VERSION, NUMBREL_VERSION_MAJOR * 100 + NUMBREL_VERSION_MINOR);
}

}  // namespace
}  // namespace numbrel
