#include "engine/Tokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "common/Unicode.h"
#include "engine/reference/StepwiseTokenizer.h"

namespace numbrel {
namespace {

// Keeps the codes in the order raised, repeats included, so a test can check how often an error
// was reported as well as which one.
class RecordingSink : public ErrorSink {
 public:
  void RaiseEvalError(EvalErrorCode code) override { Codes.push_back(code); }
  std::vector<EvalErrorCode> Codes;
};

struct Token {
  std::u16string Text;
  TokenType Type;
  bool operator==(const Token&) const = default;
};

class TokenizerTest : public ::testing::Test {
 protected:
  // Reads tokens until none is left, or at most limit tokens; starting reads the first.
  std::vector<Token> ReadAll(std::u16string text, int limit = 16) {
    Load(text);
    std::vector<Token> read;
    for (int i = 0; i < limit && tokens.CurrentTokenType() != TokenType::None; ++i, tokens.NextToken()) {
      read.push_back({std::u16string(tokens.CurrentToken()), tokens.CurrentTokenType()});
    }
    return read;
  }

  void Load(std::u16string text) {
    reader.Start(text);
    tokens.Start(reader);
  }

  VariableTable variables;
  RecordingSink sink;
  CanonicalTextReader reader;
  Tokenizer tokens{variables, sink};
};

constexpr TokenType D = TokenType::Delimiter;
constexpr TokenType F = TokenType::Function;
constexpr TokenType N = TokenType::Number;
constexpr TokenType V = TokenType::Variable;

TEST_F(TokenizerTest, CutsTextIntoTokens) {
  struct Case {
    std::u16string Text;
    std::vector<Token> Tokens;
  };
  // Only certain delimiters pair up: "<>" is one token, but "><" and "!=" split in two. A function
  // name counts only as a whole word, so "sinx" is a variable.
  const Case cases[] = {
      {u"   ", {}},
      {u"==7", {{u"==", D}, {u"7", N}}},
      {u"==", {{u"=", D}, {u"=", D}}},  // fewer than three characters: no pair
      {u"<>5", {{u"<>", D}, {u"5", N}}},
      {u"><5", {{u">", D}, {u"<", D}, {u"5", N}}},
      {u"!=3", {{u"!", D}, {u"=", D}, {u"3", N}}},
      {u"a>=b", {{u"a", V}, {u">=", D}, {u"b", V}}},
      {u"x_1+2", {{u"x_1", V}, {u"+", D}, {u"2", N}}},
      {u"sin(", {{u"sin", F}, {u"(", D}}},
      {u"sinx", {{u"sinx", V}}},
      {u"1.2.3+1", {{u"1.2.3", N}, {u"+", D}, {u"1", N}}},
      {u".5*5.", {{u".5", N}, {u"*", D}, {u"5.", N}}},
      {u"== 7", {{u"==", D}, {u"7", N}}},
      {u"log(1)", {{u"log", F}, {u"(", D}, {u"1", N}, {u")", D}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Text.begin(), c.Text.end()));
    EXPECT_EQ(ReadAll(c.Text), c.Tokens);
  }
  EXPECT_TRUE(sink.Codes.empty());
}

TEST_F(TokenizerTest, CreatesEachVariableOnceWhenFirstRead) {
  // x is met twice but gets one entry, at 0; sinx follows at 1.
  ReadAll(u"x+x*sinx");
  ASSERT_EQ(variables.Size(), 2u);
  EXPECT_EQ(variables[0].Name, u"x");
  EXPECT_EQ(variables[1].Name, u"sinx");
  EXPECT_EQ(variables[0].Value, 0);
}

// Names of one character and longer ones are kept in order of creation, found again as they
// were added, and forgotten together by Clear.
TEST(VariableTableTest, FindsEveryNameAtItsPlaceUntilCleared) {
  std::u16string_view names[] = {u"x", u"xy", u"y", u"_", u"x1", u"\u00e9", u"z"};
  VariableTable table;
  for (int round = 0; round < 2; ++round) {
    // Each name is new here, so the place returned must equal the number of names added before it.
    for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(table.FindOrAdd(names[i]), i);
    for (std::size_t i = 0; i < std::size(names); ++i) {
      EXPECT_EQ(table.FindOrAdd(names[i]), i);
      EXPECT_EQ(table.Find(names[i]), i);
      EXPECT_EQ(table[i].Name, names[i]);
    }
    ASSERT_EQ(table.Size(), std::size(names));
    table.Clear();
    EXPECT_EQ(table.Find(u"x"), VariableTable::npos);
    EXPECT_EQ(table.Size(), 0u);
    // The second round adds the names in another order.
    std::reverse(std::begin(names), std::end(names));
  }
}

// Names that share their key (the last eight units) or their first slot are told apart, while
// the table grows past many sizes: names that differ only before their last eight units, a NUL
// before a name (the same key, one unit more), names beyond ASCII and thousands of short names.
TEST(VariableTableTest, TellsNamesApartThatShareAKeyOrASlot) {
  std::vector<std::u16string> names = {u"a", std::u16string(u"\0a", 2), u"abcdefghij", u"xbcdefghij",
                                       u"bcdefghij", u"cdefghij", std::u16string(u"\0cdefghij", 9),
                                       u"\u00e9", u"\u00e9\u00e9", u"v1", u"v1\u00e9"};
  for (int i = 0; i < 3000; ++i) names.push_back(u"w" + FromUtf8(std::to_string(i)));
  VariableTable table;
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      ASSERT_EQ(table.FindOrAdd(names[i]), i) << ToUtf8(names[i]) << " in round " << round;
      ASSERT_EQ(table.Find(names[i]), i) << ToUtf8(names[i]) << " in round " << round;
    }
  }
  EXPECT_EQ(table.Size(), names.size());
  for (const std::u16string& absent : {std::u16string(u"\0\0a", 3), std::u16string(u"w3000"), std::u16string(u"ybcdefghij")}) {
    EXPECT_EQ(table.Find(absent), VariableTable::npos) << ToUtf8(absent);
  }
}

TEST_F(TokenizerTest, RefusesAnUnrecognizedCharacterWithoutConsumingIt) {
  Load(u"$5");
  for (int i = 0; i < 2; ++i) {
    if (i > 0) tokens.NextToken();
    EXPECT_EQ(tokens.CurrentTokenType(), TokenType::None);
    EXPECT_EQ(tokens.CurrentToken(), u"");
  }
  EXPECT_EQ(sink.Codes, (std::vector{EvalErrorCode::UnrecognizedCharacter,
                                     EvalErrorCode::UnrecognizedCharacter}));
}

TEST_F(TokenizerTest, ALoneLineFeedEndsANumberAndIsThenRefused) {
  // ReadAll stops at the first None, so the 2 is not asked for and the code appears once.
  EXPECT_EQ(ReadAll(u"1+\n2"), (std::vector<Token>{{u"1", N}, {u"+", D}}));
  EXPECT_EQ(sink.Codes, std::vector{EvalErrorCode::UnrecognizedCharacter});
}

// Texts cut a window at a time, over many windows: every token, every variable put back (as
// the evaluator does at each variable not assigned to) and the stop are those of the tokenizer
// read literally.
TEST(TokenizerWindowTest, ReadsWhatTheLiteralTokenizerReads) {
  const std::u16string_view pieces[] = {u"x", u"+", u"1.5", u"==", u"<", u"=", u"sin", u"(", u")", u"y_2", u"<>", u","};
  for (const std::size_t count : {1, 255, 256, 257, 600}) {
    for (const std::u16string_view last : {u"", u"$7", u"\n"}) {
      std::u16string text;
      for (std::size_t i = 0; i < count; ++i) text += pieces[(i * 7 + count) % std::size(pieces)];
      text += last;
      text += u"  ";
      SCOPED_TRACE(std::to_string(count) + " pieces, then \"" + ToUtf8(last) + "\"");
      VariableTable fast;
      VariableTable literal;
      RecordingSink fastCodes;
      RecordingSink literalCodes;
      Tokenizer tokens(fast, fastCodes);
      reference::StepwiseTokenizer expected(literal, literalCodes);
      std::u16string copy = text;
      CanonicalTextReader reader;
      reader.Start(copy);
      tokens.Start(reader);
      expected.Load(text);
      expected.NextToken();  // as the start reads the first token
      for (std::size_t read = 0; read < 2 * count + 4; ++read) {
        if (read > 0) {
          tokens.NextToken();
          expected.NextToken();
        }
        ASSERT_EQ(ToUtf8(tokens.CurrentToken()), ToUtf8(expected.CurrentToken())) << "token " << read;
        ASSERT_EQ(tokens.CurrentTokenType(), expected.CurrentTokenType());
        ASSERT_EQ(tokens.CurrentDelimiter(), expected.CurrentDelimiter());
        if (tokens.CurrentTokenType() == TokenType::Variable) {
          ASSERT_EQ(tokens.CurrentVariable(), expected.CurrentVariable());
          const std::u16string name(tokens.CurrentToken());
          const std::size_t index = tokens.CurrentVariable();
          tokens.NextToken();
          expected.NextToken();
          ASSERT_EQ(ToUtf8(tokens.CurrentToken()), ToUtf8(expected.CurrentToken()));
          tokens.PutBackVariable(index);
          expected.PutBackVariable(name);
          ASSERT_EQ(ToUtf8(tokens.CurrentToken()), ToUtf8(expected.CurrentToken()));
        }
      }
      EXPECT_EQ(tokens.CurrentTokenType(), TokenType::None);
      EXPECT_EQ(fastCodes.Codes, literalCodes.Codes);
      EXPECT_EQ(fast.Size(), literal.Size());
    }
  }
}

// The function table knows exactly its 43 names and 16 aliases, also among texts that share a
// longer name's last eight characters, its start or its end.
TEST(LexicalTest, FindsExactlyTheFunctionNamesAndAliases) {
  for (std::size_t i = 0; i < FunctionNames.size(); ++i) {
    // Ties the order of FunctionNames to the numbering of FunctionId: the name at i must have the
    // value i.
    EXPECT_EQ(LookupFunction(FunctionNames[i]), static_cast<FunctionId>(i)) << ToUtf8(FunctionNames[i]);
  }
  for (const std::u16string_view alias : FunctionAliases) {
    EXPECT_EQ(LookupFunction(alias), FunctionId::Alias) << ToUtf8(alias);
  }
  const std::u16string_view others[] = {u"mutation", u"bination", u"actorial", u"ngtorad", u"xpermutation",
                                        u"permutatio", u"si", u"sinx", u"xsin", u"SIN", u"Sin", u"s", u"",
                                        u"arc", u"arcsinh", u"sqrtt", u"e", u"pi", u"x", u"s\u0131n"};
  for (const std::u16string_view text : others) {
    EXPECT_EQ(LookupFunction(text), std::nullopt) << ToUtf8(text);
  }
}

}  // namespace
}  // namespace numbrel
