#pragma once
// A fixture that evaluates lines through an engine with the standard functions, and the case
// tables the function tests share.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EngineState.h"
#include "functions/Functions.h"

namespace numbrel {

/// Records the code of every error message box the engine shows (one per evaluation at most).
class CodeRecorder : public MessagePresenter {
 public:
  void ShowMessage(std::u16string_view, std::u16string_view text) override {
    // The text begins with "错误号：" and the code's single digit.
    ShownCodes.push_back(text.size() > 4 ? text[4] - u'0' : -1);
  }
  std::vector<int> ShownCodes;
};

/// A line, its result text and the error number afterwards (-1: no error).
struct ResultCase {
  std::string Line;
  std::string Result;
  int Error;
};

/// A line that assigns to a, the text of a afterwards and the error number (-1: no error).
struct AssignedCase {
  std::string Line;
  std::string Value;
  int Error;
};

class FunctionTest : public ::testing::Test {
 protected:
  std::string Eval(std::string line) { return engine.GetExpressionValue(line); }

  void ExpectResults(const std::vector<ResultCase>& cases) {
    for (const ResultCase& c : cases) {
      SCOPED_TRACE(c.Line);
      EXPECT_EQ(Eval(c.Line), c.Result);
      EXPECT_EQ(engine.ErrorNumber(), c.Error);
    }
  }

  void ExpectAssigned(const std::vector<AssignedCase>& cases) {
    for (const AssignedCase& c : cases) {
      SCOPED_TRACE(c.Line);
      EXPECT_EQ(Eval(c.Line), c.Error == -1 ? c.Value : "Error");
      EXPECT_EQ(engine.ErrorNumber(), c.Error);
      EXPECT_EQ(engine.GetVariableValue(std::string_view("a")), c.Value);
    }
  }

  CodeRecorder recorder;
  EngineState engine{&StandardFunctions(), &recorder};
};

}  // namespace numbrel
