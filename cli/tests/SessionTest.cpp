/*
 * Runs typed lines through one Session and compares the text it writes with the text expected. The
 * session writes through an Output into a stream held in memory, and Type returns just the part
 * that its own line added. The fixture is built anew for each test, but inside a test the engine's
 * variables and settings carry over from one line to the next, so the order of the lines matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/Session.h"
#include "common/Unicode.h"
#include "engine/Lexical.h"
#include "functions/Functions.h"

namespace numbrel::cli {
namespace {

// Collects what the session writes.
class SessionTest : public ::testing::Test {
 protected:
  SessionTest() : stream_(open_memstream(&buffer_, &size_)), out_(stream_) {}
  ~SessionTest() override {
    // Closing flushes the stream and may move the buffer a last time, so the free has to come
    // after it.
    std::fclose(stream_);
    std::free(buffer_);
  }

  // Handles line and returns what it wrote.
  std::string Type(std::string_view line, bool expectGoOn = true) {
    // The stream keeps all earlier output, so the length before the call marks where this line's
    // text begins.
    const std::size_t start = Written().size();
    EXPECT_EQ(session_.HandleLine(line), expectGoOn);
    return Written().substr(start);
  }

  std::string Written() {
    // buffer_ and size_ are up to date only after a flush, and a later write may move the buffer,
    // hence the copy.
    std::fflush(stream_);
    return std::string(buffer_, size_);
  }

  EngineState engine_{&StandardFunctions()};
  // Declared before stream_ because members are initialised in this order: open_memstream stores
  // into both fields, and a later initialiser would reset them.
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* stream_;
  Output out_;
  Session session_{engine_, out_};
};

TEST_F(SessionTest, FunctionsListsEveryFunctionWithItsAliasesAndHelpPointsToTheReference) {
  // The added line feed lets a name on the very first line match the pattern too.
  const std::string listed = "\n" + Type(":functions");
  for (const std::u16string_view name : FunctionNames) {
    EXPECT_NE(listed.find("\n  " + ToUtf8(name) + "("), std::string::npos) << ToUtf8(name);
  }
  for (const std::u16string_view alias : FunctionAliases) {
    EXPECT_NE(listed.find(" " + ToUtf8(alias)), std::string::npos) << ToUtf8(alias);
  }
  EXPECT_NE(Type(":help").find("numbrel --language"), std::string::npos);
}

TEST_F(SessionTest, EvaluatesLinesAndRunsCommands) {
  // Each step builds on those before it: "c=1" follows :clear, so :vars lists c alone, and 2/3
  // gives 0.67 because approximate-bit was just set to 2. Error showing is off by the time 1x=9.5
  // is evaluated.
  const std::pair<std::string_view, std::string_view> steps[] = {
      {"a=5 '注释", "5\n"},
      {"", ""},
      {"   ", ""},
      {"ｂ＝a*2", "10\n"},
      {":vars", "a\t=\t 5\nb\t=\t 10\n"},
      {"  :get  a ", "5\n"},
      {":get A", "5\n"},
      {":get Nope", "Nope: no such variable\n"},
      {":get", "usage: :get NAME\n"},
      {":clear", "variables cleared\n"},
      {":vars", "no variables\n"},
      {":get a", "a: no such variable\n"},
      {"c=1", "1\n"},
      {":vars", "c\t=\t 1\n"},
      {":set approximate-bit 2", "ApproximateBit = 2\n"},
      {"2/3", "0.67\n"},
      {":set ErrorShowEnabled off", "ErrorShowEnabled = off\n"},
      {":set caption    ", "ErrorWindowCaption = 云舟表达式求值控件发现错误：(\n"},
      {":set CAPTION 注意 错误", "ErrorWindowCaption = 注意 错误\n"},
      {":set", "ApproximateBit = 2\nErrorShowEnabled = off\nErrorWindowCaption = 注意 错误\n"},
      {":set approximate-bit x",
       "ApproximateBit needs a 32-bit integer\n"},
      {":set error-show maybe", "ErrorShowEnabled needs on or off\n"},
      {":set colour red", "unknown setting colour (type :set to list them)\n"},
      {":frob", "unknown command :frob (type :help)\n"},
      {"1x=9.5", "Error\n"},
      {"\xFF", "the line is not valid UTF-8\n"},
  };
  for (const auto& [line, written] : steps) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Type(line), written);
  }
}

TEST_F(SessionTest, HelpListsTheCommandsAndQuitEndsTheSession) {
  EXPECT_EQ(Type(":help"), SessionHelp());
  // The session must answer false here, and the spaces around :exit must not matter.
  for (const std::string_view quit : {":quit", ":q", " :exit "}) {
    SCOPED_TRACE(quit);
    EXPECT_EQ(Type(quit, false), "");
  }
}

}  // namespace
}  // namespace numbrel::cli
