#pragma once
// A test host: a private class registry with the control file registered in it, and one
// Numbrel control created through it by programmatic identifier, placed as a new instance,
// with a site that records the messages and notifications it receives.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "control/host/Host.h"
#include "control/registry/RegistryFile.h"
#include "control/tests/TestSupport.h"

namespace numbrel::testing {

struct ShownMessage {
  std::u16string Caption;
  std::u16string Text;
};

struct Notification {
  NbDispId Member;
  std::u16string Name;
};

class ControlFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegisterControlFile(), NB_S_OK);
    Record(control_);
    const host::Outcome created = control_.Create(u"Numbrelkit.Numbrel");
    ASSERT_TRUE(created) << created.Message;
    const host::Outcome placed = control_.InitNew();
    ASSERT_TRUE(placed) << placed.Message;
  }

  /// Lets control's site record into messages_ and notifications_.
  void Record(host::HostedControl& control) {
    control.GetSite().SetMessageHandler([this](std::u16string_view caption, std::u16string_view text) {
      messages_.push_back({std::u16string(caption), std::u16string(text)});
    });
    control.GetSite().SetChangeHandler([this](NbDispId member, std::u16string_view name) {
      notifications_.push_back({member, std::u16string(name)});
    });
  }

  /// Evaluates line passed by reference; returns the result and stores the line as the control
  /// left it in lastLine_.
  std::u16string Evaluate(std::u16string_view line) {
    host::Text text(line);
    host::Variant result;
    const host::Outcome outcome = control_.Call(NB_DISPID_GET_EXPRESSION_VALUE, {host::Variant::TextRef(text)}, &result);
    EXPECT_TRUE(outcome) << outcome.Message;
    EXPECT_EQ(result.Type(), NB_VT_TEXT);
    lastLine_ = text.View();
    return result.AsText().value_or(u"<no text>");
  }

  /// Reads a property, expecting a value of type.
  host::Variant Property(NbDispId member, NbVarType type) {
    host::Variant value;
    const host::Outcome outcome = control_.Get(member, value);
    EXPECT_TRUE(outcome) << outcome.Message;
    EXPECT_EQ(value.Type(), type);
    return value;
  }

  std::u16string TextProperty(NbDispId member) { return *Property(member, NB_VT_TEXT).AsText(); }
  NbBool BoolProperty(NbDispId member) { return Property(member, NB_VT_BOOL).Raw().Value.Bool; }
  std::int16_t ErrorNumber() { return Property(NB_DISPID_ERROR_NUMBER, NB_VT_INT16).Raw().Value.Int16; }
  std::int32_t ApproximateBit() { return Property(NB_DISPID_APPROXIMATE_BIT, NB_VT_INT32).Raw().Value.Int32; }
  double NumericalResult() { return Property(NB_DISPID_NUMERICAL_RESULT, NB_VT_DOUBLE).Raw().Value.Double; }

  std::u16string VariableValue(std::u16string_view name) {
    host::Variant result;
    const host::Outcome outcome = control_.Call(NB_DISPID_GET_VARIABLE_VALUE, {host::Variant::FromText(name)}, &result);
    EXPECT_TRUE(outcome) << outcome.Message;
    return result.AsText().value_or(u"<no text>");
  }

  void Put(NbDispId member, const host::Variant& value) {
    const host::Outcome outcome = control_.Put(member, value);
    EXPECT_TRUE(outcome) << outcome.Message;
  }

  TempFolder folder_;
  ScopedEnvironment registry_{registry::RegistryVariable, folder_.File("registry").c_str()};
  std::vector<ShownMessage> messages_;
  std::vector<Notification> notifications_;
  std::u16string lastLine_;
  host::HostedControl control_;
};

}  // namespace numbrel::testing
