// The fourteen members of the Numbrel control called by dispatch identifier: settings and
// their put rules and notifications, evaluation through the engine, persistence, the fixed
// size, and the statuses of wrong calls.

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "control/tests/ControlFixture.h"

namespace numbrel {
namespace {

using host::PropertyBag;
using host::Variant;

// The two captions differ just in the square brackets: a new instance starts with the bracketed
// text, while a put of a blank text stores the unbracketed one. Keeping both constants lets the
// tests tell a default from a replacement.
constexpr std::u16string_view NewInstanceCaption = u"[云舟表达式求值控件]发现错误：(";
constexpr std::u16string_view BlankReplacement = u"云舟表达式求值控件发现错误：(";

class NumbrelMembersTest : public testing::ControlFixture {};

// SetUp has already run Create and InitNew with the recording handlers installed, so the empty
// notifications_ also shows that placing an instance reports no property changes. Asking for an
// unknown variable succeeds and yields an empty text. ErrorNumber is -1, not 0, when nothing is
// captured.
TEST_F(NumbrelMembersTest, NewInstanceHasTheSettingsOfAPlacedControl) {
  EXPECT_EQ(BoolProperty(NB_DISPID_ERROR_SHOW_ENABLED), NB_TRUE);
  EXPECT_EQ(TextProperty(NB_DISPID_ERROR_WINDOW_CAPTION), NewInstanceCaption);
  EXPECT_EQ(ApproximateBit(), -1);
  EXPECT_EQ(TextProperty(NB_DISPID_VARS_LIST), u"");
  EXPECT_EQ(VariableValue(u"x"), u"");
  EXPECT_EQ(BoolProperty(NB_DISPID_ERROR_CAPTURED), NB_FALSE);
  EXPECT_EQ(ErrorNumber(), -1);
  EXPECT_EQ(NumericalResult(), 0.0);
  EXPECT_TRUE(notifications_.empty());
  EXPECT_EQ(control_.Extent().Width, NB_NUMBREL_EXTENT_HIMETRIC);
  EXPECT_EQ(control_.Extent().Height, NB_NUMBREL_EXTENT_HIMETRIC);
}

// Blank here means empty or made of spaces. A tab counts as content and is kept, and " x " keeps
// its outer spaces, so the put tests for blankness without trimming what it stores.
TEST_F(NumbrelMembersTest, CaptionPutReplacesOnlyBlankTexts) {
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"", BlankReplacement}, {u"   ", BlankReplacement}, {u" x ", u" x "}, {u"\t", u"\t"}, {u"提示", u"提示"},
  };
  for (const auto& [put, read] : cases) {
    // Each UTF-16 unit is narrowed to one char, which is enough for a trace label; the comparison
    // below uses the full text.
    SCOPED_TRACE(std::string(put.begin(), put.end()));
    Put(NB_DISPID_ERROR_WINDOW_CAPTION, Variant::FromText(put));
    EXPECT_EQ(TextProperty(NB_DISPID_ERROR_WINDOW_CAPTION), read);
  }
}

// The fixture starts with ErrorShowEnabled true and ApproximateBit -1, so even the first put of
// each repeats the current value and must still notify.
TEST_F(NumbrelMembersTest, EachPutNotifiesOnceWithItsNameAlsoWhenUnchanged) {
  Put(NB_DISPID_ERROR_SHOW_ENABLED, Variant::Bool(true));
  Put(NB_DISPID_ERROR_SHOW_ENABLED, Variant::Bool(true));
  Put(NB_DISPID_ERROR_WINDOW_CAPTION, Variant::FromText(u"a"));
  Put(NB_DISPID_ERROR_WINDOW_CAPTION, Variant::FromText(u"a"));
  Put(NB_DISPID_APPROXIMATE_BIT, Variant::Int32(-1));
  // Calls the control directly because the fixture's Put expects success. A value that fails to
  // convert must not notify, so six puts leave five expected entries.
  EXPECT_EQ(control_.Put(NB_DISPID_APPROXIMATE_BIT, Variant::FromText(u"no number")).Status, NB_E_TYPE_MISMATCH);
  const std::vector<std::pair<NbDispId, std::u16string>> expected = {
      {NB_DISPID_ERROR_SHOW_ENABLED, u"ErrorShowEnabled"},     {NB_DISPID_ERROR_SHOW_ENABLED, u"ErrorShowEnabled"},
      {NB_DISPID_ERROR_WINDOW_CAPTION, u"ErrorWindowCaption"}, {NB_DISPID_ERROR_WINDOW_CAPTION, u"ErrorWindowCaption"},
      {NB_DISPID_APPROXIMATE_BIT, u"ApproximateBit"},
  };
  // Stops the test on a size mismatch, since the loop indexes both vectors by the same i.
  ASSERT_EQ(notifications_.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(notifications_[i].Member, expected[i].first);
    EXPECT_EQ(notifications_[i].Name, expected[i].second);
  }
}

TEST_F(NumbrelMembersTest, PutsConvertTheirValues) {
  Put(NB_DISPID_ERROR_SHOW_ENABLED, Variant::Int32(0));
  EXPECT_EQ(BoolProperty(NB_DISPID_ERROR_SHOW_ENABLED), NB_FALSE);
  // Any nonzero number has to be stored as NB_TRUE itself: 5 reads back as NB_TRUE and not as 5.
  Put(NB_DISPID_ERROR_SHOW_ENABLED, Variant::Int16(5));
  EXPECT_EQ(BoolProperty(NB_DISPID_ERROR_SHOW_ENABLED), NB_TRUE);
  // The fraction is dropped to fit the 32-bit setting, 2.5 giving 2. The text below converts too,
  // with its outer spaces ignored.
  Put(NB_DISPID_APPROXIMATE_BIT, Variant::Double(2.5));
  EXPECT_EQ(ApproximateBit(), 2);
  Put(NB_DISPID_APPROXIMATE_BIT, Variant::FromText(u" 99 "));
  EXPECT_EQ(ApproximateBit(), 99);
  // The smallest 32-bit value comes back unchanged, so a put applies no range limit of its own
  // beyond the type.
  Put(NB_DISPID_APPROXIMATE_BIT, Variant::Int32(std::numeric_limits<std::int32_t>::min()));
  EXPECT_EQ(ApproximateBit(), std::numeric_limits<std::int32_t>::min());
}

// The number belongs to the latest evaluation: the failing line sets 4, and the good line after it
// resets the number to -1 and clears ErrorCaptured. A line holding just a comment returns a fixed
// text and does not count as an error.
TEST_F(NumbrelMembersTest, ErrorNumberIsMinusOneWhileNothingIsCaptured) {
  EXPECT_EQ(Evaluate(u"1x=9.5"), u"Error");
  EXPECT_EQ(BoolProperty(NB_DISPID_ERROR_CAPTURED), NB_TRUE);
  EXPECT_EQ(ErrorNumber(), 4);
  EXPECT_EQ(Evaluate(u"1+1"), u"2");
  EXPECT_EQ(BoolProperty(NB_DISPID_ERROR_CAPTURED), NB_FALSE);
  EXPECT_EQ(ErrorNumber(), -1);
  EXPECT_EQ(Evaluate(u"'only a comment"), u"Numbrel Note Line");
  EXPECT_EQ(ErrorNumber(), -1);
}

// Evaluate passes a reference, so the control writes its normalized line back into the caller's
// text. Full-width characters become their ASCII forms and everything from the apostrophe on is
// cut, but the space before it stays: "１＋２ '注" becomes "1+2 ".
TEST_F(NumbrelMembersTest, ExpByReferenceComesBackNormalizedByValueStaysAsItWas) {
  EXPECT_EQ(Evaluate(u"１＋２ '注"), u"3");
  EXPECT_EQ(lastLine_, u"1+2 ");
  EXPECT_EQ(Evaluate(u"a=5 '为变量赋值"), u"5");
  EXPECT_EQ(lastLine_, u"a=5 ");
  // The same line passed by value gives the same result, yet the caller's Variant must keep the
  // full-width digits and the comment.
  const Variant byValue = Variant::FromText(u"１＋２ '注");
  Variant result;
  ASSERT_TRUE(control_.Call(NB_DISPID_GET_EXPRESSION_VALUE, {byValue}, &result));
  EXPECT_EQ(result.AsText(), u"3");
  EXPECT_EQ(byValue.AsText(), u"１＋２ '注");
}

TEST_F(NumbrelMembersTest, ForwardsTheEngineOperations) {
  // Assignment stores the name in lower case, so X=2 creates x. Lookup trims spaces but does not
  // change case, which is why " x " finds 2 and "X" finds nothing.
  EXPECT_EQ(Evaluate(u"X=2"), u"2");
  EXPECT_EQ(NumericalResult(), 2.0);
  EXPECT_EQ(VariableValue(u"x"), u"2");
  EXPECT_EQ(VariableValue(u" x "), u"2");
  EXPECT_EQ(VariableValue(u"X"), u"");
  EXPECT_EQ(TextProperty(NB_DISPID_VARS_LIST), u"x\t=\t 2\r\n");
  // A line of spaces is an error of its own kind: it captures number 2 but returns an empty text
  // instead of "Error", and NumericalResult keeps the 2 of the evaluation before.
  EXPECT_EQ(Evaluate(u"   "), u"");
  EXPECT_EQ(BoolProperty(NB_DISPID_ERROR_CAPTURED), NB_TRUE);
  EXPECT_EQ(ErrorNumber(), 2);
  EXPECT_EQ(NumericalResult(), 2.0);
  ASSERT_TRUE(control_.Call(NB_DISPID_CLEAR_VAR_LIST));
  EXPECT_EQ(VariableValue(u"x"), u"");
  // Clearing drops the variables but leaves the list text as it was, so VarsList still shows x
  // although its value can no longer be read.
  EXPECT_EQ(TextProperty(NB_DISPID_VARS_LIST), u"x\t=\t 2\r\n");
  EXPECT_EQ(Evaluate(u"tan(pi/2)"), u"Inf");
  // The text says Inf, while the numeric property holds a finite value slightly below the largest
  // double.
  EXPECT_EQ(NumericalResult(), 1.79769313486231E+308);
}

// The message and the property can differ for one line: the box shows error 5, the first one met,
// while ErrorNumber reads 0 once the whole line is done. Code that needs the first error cannot
// take it from ErrorNumber here.
TEST_F(NumbrelMembersTest, ShowsTheFirstErrorThroughTheSiteWhileEnabled) {
  EXPECT_EQ(Evaluate(u"1/0+3=4"), u"Error");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].Caption, NewInstanceCaption);
  EXPECT_EQ(messages_[0].Text, u"错误号：5\r\n错误信息：函数自变量参数(或运算符的操作数)无效或错误!");
  EXPECT_EQ(ErrorNumber(), 0);
  Put(NB_DISPID_ERROR_SHOW_ENABLED, Variant::Bool(false));
  EXPECT_EQ(Evaluate(u"1/0+3=4"), u"Error");
  // The count is still the one message from before, so switching the box off suppresses the
  // display while the result and ErrorNumber stay the same.
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(ErrorNumber(), 0);
}

// The three values differ from those of a new instance, so a setting lost on the way would show.
// The bag goes through the layout's text form and back, which also checks that the caption's outer
// spaces survive formatting and parsing.
TEST_F(NumbrelMembersTest, SaveAndLoadKeepAllThreeSettings) {
  Put(NB_DISPID_ERROR_SHOW_ENABLED, Variant::Bool(false));
  Put(NB_DISPID_ERROR_WINDOW_CAPTION, Variant::FromText(u"  with spaces  "));
  Put(NB_DISPID_APPROXIMATE_BIT, Variant::Int32(99));
  PropertyBag saved;
  ASSERT_TRUE(control_.Save(saved));
  // The order of the entries is checked as well as their names and types, so reordering the save
  // makes this fail. The extent is saved although the control's size is fixed.
  const std::vector<std::pair<std::u16string, NbVarType>> entries = {
      {u"ExtentX", NB_VT_INT32},           {u"ExtentY", NB_VT_INT32},     {u"ErrorShowEnabled", NB_VT_BOOL},
      {u"ErrorWindowCaption", NB_VT_TEXT}, {u"ApproximateBit", NB_VT_INT32},
  };
  ASSERT_EQ(saved.Entries().size(), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(saved.Entries()[i].Name, entries[i].first);
    EXPECT_EQ(saved.Entries()[i].Value.Type(), entries[i].second);
  }
  EXPECT_EQ(saved.Find(u"ExtentX")->AsInt32(), NB_NUMBREL_EXTENT_HIMETRIC);
  host::Layout layout;
  layout.Objects.push_back({u"Numbrel1", u"Numbrelkit.Numbrel", saved});
  std::string text;
  ASSERT_TRUE(host::FormatLayout(layout, text));
  const host::LayoutRead read = host::ParseLayout(text);
  ASSERT_TRUE(read.Result) << read.Result.Message;
  // The old instance is closed first and CreateFromLayout takes the place of Create and InitNew,
  // so the settings read below come from the layout.
  control_.Close();
  ASSERT_TRUE(control_.CreateFromLayout(*read.Value.Find(u"Numbrel1")));
  EXPECT_EQ(BoolProperty(NB_DISPID_ERROR_SHOW_ENABLED), NB_FALSE);
  EXPECT_EQ(TextProperty(NB_DISPID_ERROR_WINDOW_CAPTION), u"  with spaces  ");
  EXPECT_EQ(ApproximateBit(), 99);
}

// Created by programmatic identifier and never initialized or loaded, the control has the
// settings of a newly placed one.
TEST_F(NumbrelMembersTest, WithoutInitNewOrLoadTheSettingsAreThoseOfANewInstance) {
  // SetUp's instance has been through InitNew, so it is replaced by one that gets Create alone.
  control_.Close();
  ASSERT_TRUE(control_.Create(u"Numbrelkit.Numbrel"));
  EXPECT_EQ(BoolProperty(NB_DISPID_ERROR_SHOW_ENABLED), NB_TRUE);
  EXPECT_EQ(TextProperty(NB_DISPID_ERROR_WINDOW_CAPTION), NewInstanceCaption);
  EXPECT_EQ(ApproximateBit(), -1);
}

// One load: the entries to read and the three settings expected afterwards.
struct LoadCase {
  const char* Name;
  /// Loaded right after creation (a saved control) rather than into the fixture's instance,
  /// which was initialized and then given True, "before" and 7.
  bool Fresh;
  // Property lines of the object, each ending in a newline because they are joined directly in
  // front of "end"; an empty string gives an object without properties.
  const char* Entries;
  NbBool ShowEnabled;
  std::u16string_view Caption;
  // The expected ApproximateBit. 0 is a real setting that rounds to whole numbers, unlike the -1
  // of a new instance.
  std::int32_t Places;
};

// An entry that is missing or does not convert leaves its setting as it was: False, "" and 0 on
// a control loaded right after its creation, the values it had on one set before.
TEST_F(NumbrelMembersTest, LoadLeavesSettingsAsTheyWereForMissingOrUnreadableEntries) {
  const char* lowerCase = "errorshowenabled = true\nerrorwindowcaption = \"c\"\napproximatebit = 3\n";
  // "maybe" is no Boolean and 1e10 exceeds 32 bits, so both entries are skipped while the load
  // still succeeds. The caption is absent, which covers the missing entry in the same row.
  const char* unreadable = "errorshowenabled = \"maybe\"\napproximatebit = 1e10\n";
  // Loading converts as a put does, 0 to False, 2.5 to 2 and 5 to "5", with two differences. A
  // blank caption is kept as "   " instead of being replaced, and a value that does not fit, such
  // as 3000000000 against a maximum of 2147483647, is passed over without an error status.
  const LoadCase cases[] = {
      {"fresh: no entries", true, "", NB_FALSE, u"", 0},
      {"fresh: lower-case names", true, lowerCase, NB_TRUE, u"c", 3},
      {"fresh: only the caption", true, "ErrorWindowCaption = \"only\"\n", NB_FALSE, u"only", 0},
      {"fresh: only ApproximateBit", true, "approximatebit = -1\n", NB_FALSE, u"", -1},
      {"fresh: unreadable values", true, unreadable, NB_FALSE, u"", 0},
      {"fresh: a whole number beyond 32 bits", true, "approximatebit = 3000000000\n", NB_FALSE, u"", 0},
      {"set before: no entries", false, "", NB_TRUE, u"before", 7},
      {"set before: lower-case names", false,
       "errorshowenabled = false\nerrorwindowcaption = \"c\"\napproximatebit = 3\n", NB_FALSE, u"c", 3},
      {"set before: only the caption", false, "ErrorWindowCaption = \"only\"\n", NB_TRUE, u"only", 7},
      {"set before: unreadable values", false, unreadable, NB_TRUE, u"before", 7},
      {"set before: a number as the caption", false, "errorwindowcaption = 5\n", NB_TRUE, u"5", 7},
      {"set before: a Boolean as the caption", false, "errorwindowcaption = true\n", NB_TRUE, u"True", 7},
      {"set before: converted values", false,
       "errorshowenabled = 0\nerrorwindowcaption = \"   \"\napproximatebit = 2.5\n", NB_FALSE, u"   ", 2},
      {"set before: a whole number beyond 32 bits", false, "approximatebit = 3000000000\n", NB_TRUE, u"before", 7},
  };
  for (const LoadCase& row : cases) {
    SCOPED_TRACE(row.Name);
    const std::string text = std::string("numbrel-layout 1\nobject Numbrel1 Numbrelkit.Numbrel\n") + row.Entries + "end\n";
    const host::LayoutRead read = host::ParseLayout(text);
    ASSERT_TRUE(read.Result) << read.Result.Message;
    if (row.Fresh) {
      control_.Close();
      notifications_.clear();
      ASSERT_TRUE(control_.CreateFromLayout(read.Value.Objects[0]));
    } else {
      control_.Close();
      ASSERT_TRUE(control_.Create(u"Numbrelkit.Numbrel"));
      ASSERT_TRUE(control_.InitNew());
      Put(NB_DISPID_ERROR_SHOW_ENABLED, Variant::Bool(true));
      Put(NB_DISPID_ERROR_WINDOW_CAPTION, Variant::FromText(u"before"));
      Put(NB_DISPID_APPROXIMATE_BIT, Variant::Int32(7));
      // The three puts above have each notified, so the record is emptied before Load; what the
      // check below finds can then come just from loading, which must not notify.
      notifications_.clear();
      ASSERT_TRUE(control_.Load(read.Value.Objects[0].Properties));
    }
    EXPECT_EQ(BoolProperty(NB_DISPID_ERROR_SHOW_ENABLED), row.ShowEnabled);
    EXPECT_EQ(TextProperty(NB_DISPID_ERROR_WINDOW_CAPTION), row.Caption);
    EXPECT_EQ(ApproximateBit(), row.Places);
    EXPECT_TRUE(notifications_.empty());
  }
}

// A saved layout without "ApproximateBit" rounds every result to whole numbers, and one without
// "ErrorShowEnabled" shows no message box.
TEST_F(NumbrelMembersTest, ALayoutWithoutSettingsRoundsToWholeNumbersAndShowsNoBox) {
  const host::LayoutRead read = host::ParseLayout("numbrel-layout 1\nobject Numbrel1 Numbrelkit.Numbrel\nend\n");
  ASSERT_TRUE(read.Result) << read.Result.Message;
  control_.Close();
  ASSERT_TRUE(control_.CreateFromLayout(read.Value.Objects[0]));
  // 14/3 is 4.666..., which becomes 5 with zero decimal places.
  EXPECT_EQ(Evaluate(u"14/3"), u"5");
  EXPECT_EQ(Evaluate(u"1/0"), u"Error");
  EXPECT_TRUE(messages_.empty());
  // The error is still captured and numbered although no box appeared; only the display depends on
  // ErrorShowEnabled.
  EXPECT_EQ(ErrorNumber(), 5);
}

// A resize to any of these sizes, zero and negative ones included, reports success and leaves the
// fixed extent in place instead of being refused.
TEST_F(NumbrelMembersTest, KeepsItsFixedSizeAfterAnyResize) {
  const NbSize requests[] = {{0, 0}, {1, 1}, {5000, 300}, {-10, 99999}, {1164, 1164}};
  for (const NbSize& request : requests) {
    SCOPED_TRACE(std::to_string(request.Width) + " x " + std::to_string(request.Height));
    // Zeroed on each pass so that a size the site still held from an earlier request cannot
    // satisfy the checks.
    control_.GetSite().SetExtent({0, 0});
    ASSERT_TRUE(control_.Resize(request));
    EXPECT_EQ(control_.Extent().Width, NB_NUMBREL_EXTENT_HIMETRIC);
    EXPECT_EQ(control_.Extent().Height, NB_NUMBREL_EXTENT_HIMETRIC);
    NbSize own{};
    // Asks the control through its own function table, so that its answer is checked as well as
    // the extent the host reports.
    ASSERT_EQ(control_.Control()->Vtbl->GetExtent(control_.Control(), &own), NB_S_OK);
    EXPECT_EQ(own.Width, NB_NUMBREL_EXTENT_HIMETRIC);
    EXPECT_EQ(own.Height, NB_NUMBREL_EXTENT_HIMETRIC);
  }
}

// One Invoke call that must be refused, with the status and argument index it has to report.
struct WrongCall {
  const char* Name;
  NbDispId Member;
  std::uint16_t Flags;
  std::vector<Variant> Args;  // last argument first, as the layer takes them
  std::vector<NbDispId> Named;
  NbStatus Status;
  // Index of the argument at fault, or NoArg where Invoke must leave the caller's variable
  // untouched.
  std::uint32_t ArgError;
};

// Sets the type tag by hand to a value that Invoke must answer with NB_E_BAD_VAR_TYPE, as opposed
// to the mismatch status for a known type that does not convert.
Variant OddlyTyped() {
  NbVariant raw;
  NbVariantInit(&raw);
  raw.Type = 0x77;
  Variant odd = Variant::Adopt(raw);
  return odd;
}

// A by-reference text whose pointer is null. The tag alone looks valid, so the control has to
// check the pointer before reading the line through it.
Variant DanglingReference() {
  NbVariant raw;
  NbVariantInit(&raw);
  raw.Type = NB_VT_TEXT | NB_VT_BYREF;
  raw.Value.TextRef = nullptr;
  return Variant::Adopt(raw);
}

TEST_F(NumbrelMembersTest, RefusesWrongCallsWithLayerStatuses) {
  // No row passes nearly this many arguments, so 99 still being there after the call means that no
  // index was written.
  constexpr std::uint32_t NoArg = 99;
  // A known member used with an access it does not offer gets the same status as an unknown one.
  // Count and named-argument errors leave the index alone, while a value that cannot be used sets
  // it to 0. Puts with and without NB_DISPID_PROPERTY_PUT both get as far as converting the value,
  // so that name is optional, but any other name is refused.
  const WrongCall cases[] = {
      {"unknown member", 12345, NB_DISPATCH_METHOD, {}, {}, NB_E_MEMBER_NOT_FOUND, NoArg},
      {"put on a read-only property", NB_DISPID_VARS_LIST, NB_DISPATCH_PROPERTY_PUT, {Variant::FromText(u"x")},
       {NB_DISPID_PROPERTY_PUT}, NB_E_MEMBER_NOT_FOUND, NoArg},
      {"method read as property", NB_DISPID_SHOW_ABOUT, NB_DISPATCH_PROPERTY_GET, {}, {}, NB_E_MEMBER_NOT_FOUND, NoArg},
      {"no flags", NB_DISPID_VARS_LIST, 0, {}, {}, NB_E_MEMBER_NOT_FOUND, NoArg},
      {"put by reference", NB_DISPID_APPROXIMATE_BIT, NB_DISPATCH_PROPERTY_PUT_REF, {Variant::Int32(1)}, {},
       NB_E_MEMBER_NOT_FOUND, NoArg},
      {"argument too many", NB_DISPID_CLEAR_VAR_LIST, NB_DISPATCH_METHOD, {Variant::Int32(1)}, {},
       NB_E_BAD_PARAM_COUNT, NoArg},
      {"argument missing", NB_DISPID_GET_EXPRESSION_VALUE, NB_DISPATCH_METHOD, {}, {}, NB_E_BAD_PARAM_COUNT, NoArg},
      {"put without value", NB_DISPID_APPROXIMATE_BIT, NB_DISPATCH_PROPERTY_PUT, {}, {}, NB_E_BAD_PARAM_COUNT, NoArg},
      {"number for Exp", NB_DISPID_GET_EXPRESSION_VALUE, NB_DISPATCH_METHOD, {Variant::Int32(5)}, {},
       NB_E_TYPE_MISMATCH, 0},
      {"double for varName", NB_DISPID_GET_VARIABLE_VALUE, NB_DISPATCH_METHOD, {Variant::Double(1)}, {},
       NB_E_TYPE_MISMATCH, 0},
      {"empty for caption", NB_DISPID_ERROR_WINDOW_CAPTION, NB_DISPATCH_PROPERTY_PUT, {Variant()}, {},
       NB_E_TYPE_MISMATCH, 0},
      {"word for ApproximateBit", NB_DISPID_APPROXIMATE_BIT, NB_DISPATCH_PROPERTY_PUT, {Variant::FromText(u"abc")},
       {NB_DISPID_PROPERTY_PUT}, NB_E_TYPE_MISMATCH, 0},
      {"ApproximateBit beyond 32 bits", NB_DISPID_APPROXIMATE_BIT, NB_DISPATCH_PROPERTY_PUT, {Variant::Double(1e10)},
       {}, NB_E_OVERFLOW, 0},
      {"unknown variant type", NB_DISPID_ERROR_SHOW_ENABLED, NB_DISPATCH_PROPERTY_PUT, {OddlyTyped()}, {},
       NB_E_BAD_VAR_TYPE, 0},
      {"dangling reference", NB_DISPID_GET_EXPRESSION_VALUE, NB_DISPATCH_METHOD, {DanglingReference()}, {},
       NB_E_INVALID_ARG, 0},
      {"named argument to a method", NB_DISPID_GET_VARIABLE_VALUE, NB_DISPATCH_METHOD, {Variant::FromText(u"a")}, {0},
       NB_E_NO_NAMED_ARGS, NoArg},
      {"other named argument to a put", NB_DISPID_APPROXIMATE_BIT, NB_DISPATCH_PROPERTY_PUT, {Variant::Int32(1)}, {0},
       NB_E_NO_NAMED_ARGS, NoArg},
  };
  for (const WrongCall& row : cases) {
    SCOPED_TRACE(row.Name);
    std::vector<NbVariant> args;
    // Just the raw structs are gathered for the call; the Variants in row.Args stay alive until
    // Invoke has returned.
    for (const Variant& arg : row.Args) args.push_back(arg.Raw());
    std::vector<NbDispId> named = row.Named;
    NbDispParams params{args.data(), named.data(), static_cast<std::uint32_t>(args.size()),
                        static_cast<std::uint32_t>(named.size())};
    NbVariant result;
    std::uint32_t argError = NoArg;
    NbDispatch* dispatch = control_.Dispatch();
    // Goes through the function table because the rows need free choice of flags, named arguments
    // and error index. A refused call must also leave the result empty.
    EXPECT_EQ(dispatch->Vtbl->Invoke(dispatch, row.Member, 1033, row.Flags, &params, &result, &argError), row.Status);
    EXPECT_EQ(argError, row.ArgError);
    EXPECT_EQ(result.Type, NB_VT_EMPTY);
  }
  NbDispatch* dispatch = control_.Dispatch();
  // Announces one argument but gives no array, so the count must not be trusted before the pointer
  // is checked. The null result and error index must be tolerated on this failing path too.
  NbDispParams missingArray{nullptr, nullptr, 1, 0};
  EXPECT_EQ(dispatch->Vtbl->Invoke(dispatch, NB_DISPID_GET_VARIABLE_VALUE, 1033, NB_DISPATCH_METHOD, &missingArray,
                                   nullptr, nullptr),
            NB_E_INVALID_ARG);
  // Several rows were puts, so this shows that a refused put reports no change; the evaluation
  // after it shows that the control still works.
  EXPECT_TRUE(notifications_.empty());
  EXPECT_EQ(Evaluate(u"2*3"), u"6");
}

// Null parameters count as an empty argument list, and a caller may pass null for the result and
// the error index.
TEST_F(NumbrelMembersTest, CallsWithoutResultOrArgumentsStillWork) {
  NbDispatch* dispatch = control_.Dispatch();
  EXPECT_EQ(dispatch->Vtbl->Invoke(dispatch, NB_DISPID_CLEAR_VAR_LIST, 0, NB_DISPATCH_METHOD, nullptr, nullptr, nullptr),
            NB_S_OK);
  host::Text line(u"b=4");
  // The raw variant refers to line, which therefore has to outlive the call.
  std::vector<NbVariant> args = {Variant::TextRef(line).Raw()};
  NbDispParams params{args.data(), nullptr, 1, 0};
  // With the result discarded, the assignment to b is the evidence that the line was evaluated.
  // The combined method and property-get flags are accepted here for a method and below for a
  // property, so a member needs just one of the flags to match its kind.
  EXPECT_EQ(dispatch->Vtbl->Invoke(dispatch, NB_DISPID_GET_EXPRESSION_VALUE, 0,
                                   NB_DISPATCH_METHOD | NB_DISPATCH_PROPERTY_GET, &params, nullptr, nullptr),
            NB_S_OK);
  EXPECT_EQ(VariableValue(u"b"), u"4");
  NbVariant value;
  EXPECT_EQ(dispatch->Vtbl->Invoke(dispatch, NB_DISPID_ERROR_NUMBER, 0, NB_DISPATCH_METHOD | NB_DISPATCH_PROPERTY_GET,
                                   nullptr, &value, nullptr),
            NB_S_OK);
  EXPECT_EQ(value.Type, NB_VT_INT16);
}

}  // namespace
}  // namespace numbrel
