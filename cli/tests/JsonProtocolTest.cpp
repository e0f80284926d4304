/*
 * Sends request lines to a JsonSession and compares the reply lines, mostly as exact text, so the
 * order of fields and the spelling of numbers are part of what is checked. The session works on an
 * EngineState that keeps variables, settings and the last result between requests; many tests
 * therefore depend on the order of their requests, and read the state back with "get", "vars" or
 * "props". Malformed requests get a reply with an error text and a code, and must leave that state
 * as it was. Ids are checked apart, since they are echoed as written.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/JsonProtocol.h"
#include "functions/Functions.h"

namespace numbrel::cli {
namespace {

using namespace std::string_literals;

// The session is built from the engine, so engine_ has to be declared first: members are
// initialised in the order of their declaration. A new fixture per test means that no variable or
// setting carries over.
class JsonProtocolTest : public ::testing::Test {
 protected:
  EngineState engine_{&StandardFunctions()};
  JsonSession session_{engine_};
};

TEST_F(JsonProtocolTest, EvalReportsTheResultTheLineAndTheListingWhenAskedFor) {
  // The reply's "exp" is the line without its comment, but with the blank before the quote mark:
  // "a=5 ". Without an error, both error numbers are -1.
  EXPECT_EQ(
      session_.Respond(R"({"op":"eval","exp":"a=5 '为变量赋值"})"),
      R"({"op":"eval","result":"5","exp":"a=5 ","numerical_result":5.0,"error_captured":false,)"
      R"("error_number":-1,"first_error":-1,"error_detail":"","messages":[]})");
  // A line with nothing but a comment keeps its text in "exp" and gives a fixed result. The
  // listing still shows a, which the request before it made.
  EXPECT_EQ(
      session_.Respond(R"({"op":"eval","exp":"'只有注释","vars":true})"),
      R"({"op":"eval","result":"Numbrel Note Line","exp":"'只有注释","numerical_result":0.0,)"
      R"("error_captured":false,"error_number":-1,"first_error":-1,"error_detail":"",)"
      R"("vars_list":"a\t=\t 5\r\n","messages":[]})");
  // A false "vars" gives the same reply as none: the field is left out, not sent empty.
  EXPECT_EQ(session_.Respond(R"({"op":"eval","exp":"b=1","vars":false})"),
            R"({"op":"eval","result":"1","exp":"b=1","numerical_result":1.0,"error_captured":false,)"
            R"("error_number":-1,"first_error":-1,"error_detail":"","messages":[]})");
  // The listing has b in it although the evaluation before did not ask for one, so it is kept up
  // whether or not it is sent.
  EXPECT_EQ(session_.Respond(R"({"op":"vars","id":3})"),
            R"({"op":"vars","vars_list":"a\t=\t 5\r\nb\t=\t 1\r\n","id":3})");
  // The listing is the last evaluation's, as the control keeps it: a clear empties the table,
  // and the next evaluation the listing.
  session_.Respond(R"({"op":"clear"})");
  EXPECT_EQ(session_.Respond(R"({"op":"vars"})"), R"({"op":"vars","vars_list":"a\t=\t 5\r\nb\t=\t 1\r\n"})");
  // This line makes no variable, so the listing taken after it shows the table that the clear
  // emptied.
  session_.Respond(R"({"op":"eval","exp":"1"})");
  EXPECT_EQ(session_.Respond(R"({"op":"vars"})"), R"({"op":"vars","vars_list":""})");
}

TEST_F(JsonProtocolTest, RepliesKeepTheirSizeWhateverTheTableHolds) {
  // Each of 20,000 lines makes a variable; a reply that carried the listing would grow with
  // the table (to gigabytes over such a session).
  std::size_t first = 0;
  for (int i = 0; i < 20000; ++i) {
    // Counting from 100000 keeps the names at seven characters, v100000 to v119999. The requests
    // are then equally long, and a change in the reply's size can only come from what the session
    // adds.
    const std::string name = "v" + std::to_string(100000 + i);
    const std::string reply = session_.Respond(R"({"op":"eval","exp":")" + name + R"(=1"})");
    if (i == 0) first = reply.size();
    // An ASSERT stops at the first wrong size instead of reporting thousands of them.
    ASSERT_EQ(reply.size(), first) << reply;
  }
  const std::string props = session_.Respond(R"({"op":"props"})");
  EXPECT_LT(props.size(), 200u) << props;
  const auto listing = nlohmann::json::parse(session_.Respond(R"({"op":"props","vars":true})"));
  // A row takes 14 bytes, the name's 7 and 7 for the tabs, the sign, the blank, the digit and the
  // line end, so 20,000 rows make 280,000 bytes.
  EXPECT_EQ(listing.at("VarsList").get<std::string>().size(), 20000u * std::string("v100000\t=\t 1\r\n").size());
}

TEST_F(JsonProtocolTest, EvalCapturesTheFirstErrorsMessageWhileShowingIsOn) {
  // The two error fields differ here: "first_error" is 5, with the operator "/" as its detail,
  // while "error_number" ends at 0. The message quotes the first one.
  const std::string expected =
      R"({"op":"eval","result":"Error","exp":"1/0+3=4","numerical_result":0.0,"error_captured":true,)"
      R"("error_number":0,"first_error":5,"error_detail":"/","messages":[{"caption":"[云舟表达式求值控件]发现错误：(",)"
      R"("text":"错误号：5\r\n错误信息：函数自变量参数(或运算符的操作数)无效或错误!"}]})";
  EXPECT_EQ(session_.Respond(R"({"op":"eval","exp":"1/0+3=4"})"), expected);
  EXPECT_EQ(session_.Respond(R"({"op":"set","name":"ErrorShowEnabled","value":false})"),
            R"({"op":"set","ok":true,"value":false})");
  // With showing off, the error of a blank expression is still captured, as number 2, but
  // "messages" stays empty.
  EXPECT_EQ(session_.Respond(R"({"op":"eval","exp":"   "})"),
            R"({"op":"eval","result":"","exp":"   ","numerical_result":0.0,"error_captured":true,)"
            R"("error_number":2,"first_error":2,"error_detail":"","messages":[]})");
}

TEST_F(JsonProtocolTest, ClearGetSetAndProps) {
  // The exchanges are one session, and later replies rest on earlier requests. After "X=2" the
  // name " x " finds 2 and "X" finds nothing, so a lookup ignores blanks around the name but not
  // its case. The value 2 for ApproximateBit makes 2/3 come out as 0.67 in the last reply, which
  // also shows the caption and the flag set before. A caption of blanks is replaced by a fixed
  // one, and the reply carries the replacement.
  const std::pair<std::string, std::string> exchanges[] = {
      {R"({"op":"props"})",
       R"({"op":"props","ErrorShowEnabled":true,"ErrorWindowCaption":"[云舟表达式求值控件]发现错误：(",)"
       R"("ApproximateBit":-1,"NumericalResult":0.0,"ErrorCaptured":false,"ErrorNumber":-1})"},
      {R"({"op":"eval","exp":"X=2"})", ""},
      {R"({"op":"get","name":" x "})", R"({"op":"get","value":"2"})"},
      {R"({"op":"get","name":"X"})", R"({"op":"get","value":""})"},
      {R"({"op":"clear","extra":1})", R"({"op":"clear","ok":true})"},
      {R"({"op":"get","name":"x"})", R"({"op":"get","value":""})"},
      {R"({"op":"set","name":"ApproximateBit","value":2})", R"({"op":"set","ok":true,"value":2})"},
      {R"({"op":"set","name":"ApproximateBit","value":-2147483648})",
       R"({"op":"set","ok":true,"value":-2147483648})"},
      {R"({"op":"set","name":"ApproximateBit","value":2})", R"({"op":"set","ok":true,"value":2})"},
      {R"({"op":"set","name":"ErrorWindowCaption","value":"   "})",
       R"({"op":"set","ok":true,"value":"云舟表达式求值控件发现错误：("})"},
      {R"({"op":"set","name":"ErrorWindowCaption","value":" x\n"})",
       R"({"op":"set","ok":true,"value":" x\n"})"},
      {R"({"op":"set","name":"ErrorShowEnabled","value":false})",
       R"({"op":"set","ok":true,"value":false})"},
      {R"({"op":"eval","exp":"2/3"})", ""},
      {R"({"op":"props","vars":true})",
       R"({"op":"props","ErrorShowEnabled":false,"ErrorWindowCaption":" x\n","ApproximateBit":2,)"
       R"("NumericalResult":0.67,"VarsList":"","ErrorCaptured":false,"ErrorNumber":-1})"},
  };
  for (const auto& [request, response] : exchanges) {
    SCOPED_TRACE(request);
    const std::string answer = session_.Respond(request);
    // An empty response marks a request sent for its effect, whose reply is not compared.
    if (!response.empty()) {
      EXPECT_EQ(answer, response);
    }
  }
}

TEST_F(JsonProtocolTest, AnswersMalformedRequestsWithAnErrorAndLeavesTheEngineAlone) {
  // Gives the engine a variable and a result other than the starting ones, so that a malformed
  // request that ran after all would show.
  session_.Respond(R"({"op":"eval","exp":"a=1/3"})");
  const std::string before = session_.Respond(R"({"op":"props"})");
  // The checks come in order. Text that is not one whole JSON document, a second document or a NUL
  // byte behind the first included, gets "not_json"; another kind of value gets "not_object",
  // without the id of an object inside it. Once there is an object, the reply carries its id, and
  // its "op" too if that is a string. For ApproximateBit, 2147483648 is one above the largest
  // 32-bit integer, and 18446744073709551615 would turn into -1 if it were cut to 32 bits.
  const std::pair<std::string, std::string> cases[] = {
      {"not json", R"({"error":"request is not valid JSON","code":"not_json"})"},
      {R"({"op":"clear"} {"op":"clear"})", R"({"error":"request is not valid JSON","code":"not_json"})"},
      {R"({"op":"eval","exp":"\ud800","id":1})",
       R"({"error":"request is not valid JSON","code":"not_json"})"},
      {"{\"op\":\"eval\",\"exp\":\"\xFF\"}", R"({"error":"request is not valid JSON","code":"not_json"})"},
      {"{\"op\":\"eval\",\"exp\":\"1\"}\0"s, R"({"error":"request is not valid JSON","code":"not_json"})"},
      {"{\"op\":\"eval\",\"exp\":\"1\0\"}"s, R"({"error":"request is not valid JSON","code":"not_json"})"},
      {R"([{"op":"clear","id":1}])", R"({"error":"request is not a JSON object","code":"not_object"})"},
      {R"("clear")", R"({"error":"request is not a JSON object","code":"not_object"})"},
      {R"({})", R"({"error":"field \"op\" is missing or not a string","code":"bad_op"})"},
      {R"({"op":7,"id":[1,{"k":null}]})",
       R"({"error":"field \"op\" is missing or not a string","code":"bad_op","id":[1,{"k":null}]})"},
      {R"({"op":"Eval","exp":"1","id":"x"})",
       R"({"op":"Eval","error":"unknown op \"Eval\"","code":"unknown_op","id":"x"})"},
      {R"({"op":"eval"})",
       R"({"op":"eval","error":"field \"exp\" is missing or not a string","code":"bad_exp"})"},
      {R"({"op":"eval","exp":["a=2"]})",
       R"({"op":"eval","error":"field \"exp\" is missing or not a string","code":"bad_exp"})"},
      {R"({"op":"get","name":null,"id":null})",
       R"({"op":"get","error":"field \"name\" is missing or not a string","code":"bad_name","id":null})"},
      {R"({"op":"set","value":1})",
       R"({"op":"set","error":"field \"name\" is missing or not a string","code":"bad_name"})"},
      {R"({"op":"set","name":"ApproximateBit"})",
       R"({"op":"set","error":"field \"value\" is missing","code":"no_value"})"},
      {R"({"op":"set","name":"approximatebit","value":1})",
       R"({"op":"set","error":"unknown setting \"approximatebit\"","code":"unknown_setting"})"},
      {R"({"op":"set","name":"ApproximateBit","value":1.5})",
       R"({"op":"set","error":"ApproximateBit needs a 32-bit integer","code":"bad_value"})"},
      {R"({"op":"set","name":"ApproximateBit","value":2147483648})",
       R"({"op":"set","error":"ApproximateBit needs a 32-bit integer","code":"bad_value"})"},
      {R"({"op":"set","name":"ApproximateBit","value":18446744073709551615})",
       R"({"op":"set","error":"ApproximateBit needs a 32-bit integer","code":"bad_value"})"},
      {R"({"op":"set","name":"ApproximateBit","value":"3.0"})",
       R"({"op":"set","error":"ApproximateBit needs a 32-bit integer","code":"bad_value"})"},
      {R"({"op":"set","name":"ErrorShowEnabled","value":-1})",
       R"({"op":"set","error":"ErrorShowEnabled needs on or off","code":"bad_value"})"},
      {R"({"op":"set","name":"ErrorShowEnabled","value":"maybe"})",
       R"({"op":"set","error":"ErrorShowEnabled needs on or off","code":"bad_value"})"},
      {R"({"op":"set","name":"ErrorWindowCaption","value":1})",
       R"({"op":"set","error":"ErrorWindowCaption needs UTF-8 text","code":"bad_value"})"},
      {R"({"op":"eval","exp":"b=1","vars":"yes"})",
       R"({"op":"eval","error":"field \"vars\" is not a boolean","code":"bad_vars"})"},
      {R"({"op":"props","vars":1})",
       R"({"op":"props","error":"field \"vars\" is not a boolean","code":"bad_vars"})"},
  };
  for (const auto& [request, reply] : cases) {
    SCOPED_TRACE(request);
    EXPECT_EQ(session_.Respond(request), reply);
  }
  // Equal replies mean that the settings, the last number and the error state are untouched; had
  // "b=1" run, the number would be 1.0 and not a third.
  EXPECT_EQ(session_.Respond(R"({"op":"props"})"), before);
  // The variable is still there, so none of the refused requests with a "clear" in them emptied
  // the table.
  EXPECT_EQ(session_.Respond(R"({"op":"get","name":"a"})"),
            R"({"op":"get","value":"0.333333333333333"})");
}

TEST_F(JsonProtocolTest, RepliesCarryTheRequestsIdAndSettingsReadTexts) {
  // The id may stand anywhere in the request and be of any JSON type, even false, and comes last
  // in the reply. Settings also take texts: "+3" and "OFF" are read, and the reply gives the value
  // in its own type, 3 and false.
  const std::pair<std::string, std::string> exchanges[] = {
      {R"({"id":17,"op":"clear"})", R"({"op":"clear","ok":true,"id":17})"},
      {R"({"op":"get","name":"x","id":{"seq":"a"}})", R"({"op":"get","value":"","id":{"seq":"a"}})"},
      {R"({"op":"set","name":"ApproximateBit","value":"+3","id":2.5})",
       R"({"op":"set","ok":true,"value":3,"id":2.5})"},
      {R"({"op":"set","name":"ErrorShowEnabled","value":"OFF"})",
       R"({"op":"set","ok":true,"value":false})"},
      {R"({"op":"set","name":"ErrorShowEnabled","value":true,"id":false})",
       R"({"op":"set","ok":true,"value":true,"id":false})"},
  };
  for (const auto& [request, reply] : exchanges) {
    SCOPED_TRACE(request);
    EXPECT_EQ(session_.Respond(request), reply);
  }
}

// An id comes back as it was written: numbers the parser would read as doubles or could not
// read at all, escapes as written, the last of repeated ids, a key written with an escape; only
// the white space between its tokens is left out.
TEST_F(JsonProtocolTest, IdsComeBackAsTheyWereWritten) {
  const std::string hundredDigits(100, '7');
  // A number too large for a double, such as 1e999, is still valid JSON here: as an id it is
  // echoed, as a setting it is a bad value, and in an array the complaint is about the array. The
  // same number in a request without its closing brace gives "not_json". Reading ids into numbers
  // and writing them again would lose such spellings as 1.10 or -0.0e+00.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"op":"clear","id":18446744073709551616})", R"({"op":"clear","ok":true,"id":18446744073709551616})"},
      {R"({"op":"clear","id":)" + hundredDigits + "}", R"({"op":"clear","ok":true,"id":)" + hundredDigits + "}"},
      {R"({"op":"clear","id":1e999})", R"({"op":"clear","ok":true,"id":1e999})"},
      {R"({"op":"clear","id":-1E-999})", R"({"op":"clear","ok":true,"id":-1E-999})"},
      {R"({"op":"clear","id":-0.0e+00})", R"({"op":"clear","ok":true,"id":-0.0e+00})"},
      {R"({"op":"clear","id":1.10})", R"({"op":"clear","ok":true,"id":1.10})"},
      {R"({"op":"clear","id":"\u00e9\/"})", R"({"op":"clear","ok":true,"id":"\u00e9\/"})"},
      {"{\"op\":\"clear\",\"id\" :\t[ 1 , \"a \\\" b\" , {\"k\" : 1e400} ] }",
       R"({"op":"clear","ok":true,"id":[1,"a \" b",{"k":1e400}]})"},
      {R"({"op":"clear","id":1,"id":[2]})", R"({"op":"clear","ok":true,"id":[2]})"},
      {R"({"op":"clear","\u0069d":"x"})", R"({"op":"clear","ok":true,"id":"x"})"},
      {R"({"op":"Eval","id":1e999})", R"({"op":"Eval","error":"unknown op \"Eval\"","code":"unknown_op","id":1e999})"},
      {R"({"op":"set","name":"ApproximateBit","value":1e999,"id":3})",
       R"({"op":"set","error":"ApproximateBit needs a 32-bit integer","code":"bad_value","id":3})"},
      {R"([1e999])", R"({"error":"request is not a JSON object","code":"not_object"})"},
      {R"({"op":"clear","id":1e999)", R"({"error":"request is not valid JSON","code":"not_json"})"},
  };
  for (const auto& [request, reply] : cases) {
    SCOPED_TRACE(request);
    EXPECT_EQ(session_.Respond(request), reply);
  }
}

// An id nested deeper than 64 levels is refused with bad_id and changes nothing; one of 64
// levels is echoed. A deeply nested value the protocol does not copy is an ordinary wrong field.
TEST_F(JsonProtocolTest, ADeepIdIsRefusedAndADeepValueElsewhereIsHarmless) {
  // Builds arrays inside each other, the innermost empty: a depth of 2 gives [[]].
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  session_.Respond(R"({"op":"eval","exp":"a=1"})");
  const std::string refused = R"({"op":"clear","error":"field \"id\" is nested deeper than 64 levels","code":"bad_id"})";
  EXPECT_EQ(session_.Respond(R"({"op":"clear","id":)" + nested(70000) + "}"), refused);
  // The smallest depth that is refused.
  EXPECT_EQ(session_.Respond(R"({"op":"clear","id":)" + nested(65) + "}"), refused);
  // Objects count as levels too: one object around 64 arrays makes 65.
  EXPECT_EQ(session_.Respond(R"({"op":"clear","id":{"a":)" + nested(64) + "}}"), refused);
  // Has to come before the accepted clear below; a still being 1 proves that the three refused
  // ones did nothing.
  EXPECT_EQ(session_.Respond(R"({"op":"get","name":"a"})"), R"({"op":"get","value":"1"})");
  EXPECT_EQ(session_.Respond(R"({"op":"clear","id":)" + nested(64) + "}"),
            R"({"op":"clear","ok":true,"id":)" + nested(64) + "}");
  // At a million levels, code that called itself once per level would be likely to run out of
  // stack, so the value must be passed over, and freed, without that.
  EXPECT_EQ(session_.Respond(R"({"op":"eval","exp":)" + nested(1000000) + "}"),
            R"({"op":"eval","error":"field \"exp\" is missing or not a string","code":"bad_exp"})");
  // The same depth with no closing bracket ends in the syntax error.
  EXPECT_EQ(session_.Respond(std::string(1000000, '[')), R"({"error":"request is not valid JSON","code":"not_json"})");
}

TEST_F(JsonProtocolTest, EscapesControlCharactersInTexts) {
  // The request's escapes are decoded before the expression is evaluated, so the reply has to
  // escape the characters anew; JSON allows no bare control character in a string. How the
  // evaluation ends does not matter here.
  const std::string response = session_.Respond(R"({"op":"eval","exp":"\u0001\u001f\"\\"})");
  EXPECT_NE(response.find(R"("exp":"\u0001\u001f\"\\")"), std::string::npos) << response;
}

TEST_F(JsonProtocolTest, NumbersReadBackBitForBit) {
  const char* expressions[] = {
      "1/3",        "-2/3",  "0.1+0.2",     "2^-3^-4^5",          "pi",      "e", "tan(pi/2)",
      "-tan(pi/2)", "1e-13", "1.5e300*1e8", "123456789012345678", "fac(170)"};
  for (const char* expression : expressions) {
    SCOPED_TRACE(expression);
    // Building the request with the library leaves quoting and escaping to it.
    const nlohmann::json request = {{"op", "eval"}, {"exp", expression}};
    const auto response = nlohmann::json::parse(session_.Respond(request.dump()));
    const double readBack = response.at("numerical_result").get<double>();
    // Comparing bits is stricter than comparing values: a lost last digit fails, and so does a
    // zero that has changed its sign, which == would let pass.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(readBack),
              std::bit_cast<std::uint64_t>(engine_.NumericalResult()));
  }
  // The delimiter j is needed because the expression ends in a parenthesis and a quote mark, which
  // would close a plain raw string.
  const auto infinite =
      nlohmann::json::parse(session_.Respond(R"j({"op":"eval","exp":"tan(pi/2)"})j"));
  // JSON has no way to write infinity, so the result has to be a finite double. This one lies just
  // below the largest, whose bits are 0x7FEFFFFFFFFFFFFF.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(infinite.at("numerical_result").get<double>()),
            std::uint64_t{0x7FEFFFFFFFFFFFE2});
}

// The vertical tab is not white space in JSON, so a line that holds one counts as a request.
TEST(JsonProtocolBlankTest, SkipsEmptyAndWhiteSpaceLinesOnly) {
  EXPECT_TRUE(IsBlankRequest(""));
  EXPECT_TRUE(IsBlankRequest(" \t\r"));
  EXPECT_FALSE(IsBlankRequest(" {} "));
  EXPECT_FALSE(IsBlankRequest("\v"));
}

}  // namespace
}  // namespace numbrel::cli
