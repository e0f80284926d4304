// The control core as both faces use it: the setters' rules and notifications, the message box
// for the first error, evaluation of a caller's text in place, the saved entries and their
// order, reading saved entries back (conversions, skipped entries), and the fixed extent.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "control/core/ControlCore.h"
#include "control/core/Pictures.h"

namespace numbrel::control {
namespace {

// Drives a ControlCore through a recording face that keeps the message boxes and notifications it
// receives, so the tests can compare what the core sent with what its getters return. Load plays
// the container: it answers the core's requests from a map and reports the names asked for. The
// tests on the fixture share one setup of face and core, while the table of load cases builds a
// new pair for each row, because the outcome depends on what was set before the load. The
// conversion table calls the Bag functions directly, and the last test compares the pictures
// encoded at compile time with the bitmap files on disk.
constexpr std::u16string_view NewInstanceCaption = u"[云舟表达式求值控件]发现错误：(";
// Differs from the new-instance caption only by lacking the square brackets, which lets the tests
// tell a replaced blank caption from an initialized one.
constexpr std::u16string_view BlankReplacement = u"云舟表达式求值控件发现错误：(";

struct RecordingFace final : PlatformFace {
  void ShowErrorBox(std::u16string_view caption, std::u16string_view text) override {
    // Copies the views into owned strings, so the record doesn't depend on how long the core keeps
    // its text.
    boxes.emplace_back(caption, text);
    // The hook runs while the evaluation still waits for the box. An empty std::function would
    // throw when called, hence the test.
    if (onBox) onBox();
  }
  void PropertyChanged(std::int32_t dispId, const char16_t* name) override { changes.emplace_back(dispId, name); }
  std::vector<std::pair<std::u16string, std::u16string>> boxes;
  std::vector<std::pair<std::int32_t, std::u16string>> changes;
  std::function<void()> onBox;
};

class ControlCoreTest : public ::testing::Test {
 protected:
  // Declared before core_, which keeps a reference to it: members are built in this order and
  // destroyed in reverse.
  RecordingFace face_;
  ControlCore core_{face_};
};

TEST_F(ControlCoreTest, NewControlHasTheNewInstanceSettingsAndTheFixedExtent) {
  EXPECT_TRUE(core_.ErrorShowEnabled());
  EXPECT_EQ(core_.ErrorWindowCaption(), NewInstanceCaption);
  EXPECT_EQ(core_.ApproximateBit(), -1);
  // -1 stands for no captured error.
  EXPECT_EQ(core_.ErrorNumber(), -1);
  EXPECT_FALSE(core_.ErrorCaptured());
  EXPECT_EQ(core_.VarsList(), u"");
  // 660 twips are 660/1440 inch; times 2540 HIMETRIC units per inch that is 1164.17, kept as 1164.
  EXPECT_EQ(core_.ExtentX(), 1164);
  EXPECT_EQ(core_.ExtentY(), 1164);
  // Construction itself must not notify.
  EXPECT_TRUE(face_.changes.empty());
}

TEST_F(ControlCoreTest, EachSetterNotifiesOnceWithItsIdentifierAndName) {
  core_.PutErrorShowEnabled(true);
  // The same value a second time: the setter must notify again, so the expected list holds this
  // property twice.
  core_.PutErrorShowEnabled(true);
  // Spaces only, so the built-in caption takes its place.
  core_.PutErrorWindowCaption(u"   ");
  core_.PutApproximateBit(99);
  const std::vector<std::pair<std::int32_t, std::u16string>> expected = {
      {0x68030005, u"ErrorShowEnabled"},
      {0x68030005, u"ErrorShowEnabled"},
      {0x68030000, u"ErrorWindowCaption"},
      {0x68030036, u"ApproximateBit"},
  };
  EXPECT_EQ(face_.changes, expected);
  EXPECT_EQ(core_.ErrorWindowCaption(), BlankReplacement);
  EXPECT_EQ(core_.ApproximateBit(), 99);
  core_.InitProperties();
  EXPECT_EQ(face_.changes.size(), expected.size()) << "InitProperties sends no notification";
  EXPECT_EQ(core_.ErrorWindowCaption(), NewInstanceCaption);
  // Not blank, so the surrounding spaces must survive.
  core_.PutErrorWindowCaption(u" x ");
  EXPECT_EQ(core_.ErrorWindowCaption(), u" x ");
}

TEST_F(ControlCoreTest, EvaluatesTheCallersTextInPlaceAndShowsOnlyTheFirstError) {
  // Full-width digits and sign, then a comment opened by the apostrophe. The engine writes back
  // "1+2 ": half-width, without the comment, but with the space before it.
  std::u16string line = u"１＋２ '注";
  EXPECT_EQ(core_.GetExpressionValue(line), u"3");
  EXPECT_EQ(line, u"1+2 ");
  EXPECT_EQ(core_.ErrorNumber(), -1);

  core_.PutErrorWindowCaption(u"标题");
  bool evaluatingDuringBox = false;
  // Samples the flag at the one moment that matters, while the box is up; after the call it must
  // be false again.
  face_.onBox = [&] { evaluatingDuringBox = core_.Evaluating(); };
  // Yields more than one error: the box reports the first, 5 from 1/0, while ErrorNumber ends at
  // 0, the last one.
  std::u16string faulty = u"1/0+3=4";
  EXPECT_EQ(core_.GetExpressionValue(faulty), u"Error");
  ASSERT_EQ(face_.boxes.size(), 1u);
  EXPECT_EQ(face_.boxes[0].first, u"标题");
  EXPECT_EQ(face_.boxes[0].second, u"错误号：5\r\n错误信息：函数自变量参数(或运算符的操作数)无效或错误!");
  EXPECT_TRUE(evaluatingDuringBox);
  EXPECT_FALSE(core_.Evaluating());
  EXPECT_EQ(core_.ErrorNumber(), 0);

  // With the box switched off the error is still captured: the box count stays at 1 and
  // ErrorNumber becomes 5, the only error of "1/0".
  core_.PutErrorShowEnabled(false);
  std::u16string again = u"1/0";
  EXPECT_EQ(core_.GetExpressionValue(again), u"Error");
  EXPECT_EQ(face_.boxes.size(), 1u);
  EXPECT_EQ(core_.ErrorNumber(), 5);
}

TEST_F(ControlCoreTest, SavesTheExtentThenTheThreeSettingsInOrder) {
  // The three values differ from those of a new control, so entries saved from defaults would fail
  // the test.
  core_.PutErrorShowEnabled(false);
  core_.PutErrorWindowCaption(u" c ");
  core_.PutApproximateBit(-7);
  const auto entries = core_.SavedEntries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(std::u16string(entries[0].Name), u"ExtentX");
  EXPECT_EQ(std::get<std::int32_t>(entries[0].Value), 1164);
  EXPECT_EQ(std::u16string(entries[1].Name), u"ExtentY");
  EXPECT_EQ(std::get<std::int32_t>(entries[1].Value), 1164);
  EXPECT_EQ(std::u16string(entries[2].Name), u"ErrorShowEnabled");
  // std::get throws if the variant holds another type, so these lines check the saved type as well
  // as the value.
  EXPECT_EQ(std::get<bool>(entries[2].Value), false);
  EXPECT_EQ(std::u16string(entries[3].Name), u"ErrorWindowCaption");
  EXPECT_EQ(std::get<std::u16string>(entries[3].Value), u" c ");
  EXPECT_EQ(std::u16string(entries[4].Name), u"ApproximateBit");
  EXPECT_EQ(std::get<std::int32_t>(entries[4].Value), -7);
}

using Bag = std::map<std::u16string, BagValue>;

// Loads bag into core, answering each name the core asks for; returns the names in their order.
std::vector<std::u16string> Load(ControlCore& core, const Bag& bag) {
  // Recorded even for names the bag lacks, so the order of the requests can be checked apart from
  // their answers.
  std::vector<std::u16string> asked;
  core.ReadProperties([&](const char16_t* name) -> std::optional<BagValue> {
    asked.emplace_back(name);
    const auto found = bag.find(name);
    // nullopt is how a reader reports a missing entry.
    if (found == bag.end()) return std::nullopt;
    return found->second;
  });
  return asked;
}

TEST_F(ControlCoreTest, ReadsTheThreeEntriesInOrderWithoutNotifying) {
  const Bag bag = {
      {u"ErrorShowEnabled", BagValue(true)},
      {u"ErrorWindowCaption", BagValue(std::u16string(u" 标题 "))},
      {u"ApproximateBit", BagValue(std::int32_t{99})},
  };
  // The order of the requests is part of the expectation, not just the set of names.
  EXPECT_EQ(Load(core_, bag), (std::vector<std::u16string>{u"ErrorShowEnabled", u"ErrorWindowCaption", u"ApproximateBit"}));
  EXPECT_TRUE(core_.ErrorShowEnabled());
  EXPECT_EQ(core_.ErrorWindowCaption(), u" 标题 ");
  EXPECT_EQ(core_.ApproximateBit(), 99);
  EXPECT_TRUE(face_.changes.empty()) << "loading sends no notification";
}

// A skipped entry (missing, or of a value that does not convert) leaves its setting as it was;
// on a control whose settings nothing has given a value yet, that is False, "" and 0.
TEST(ControlCoreReadTest, SkippedEntriesLeaveTheirSettingsAsTheyWere) {
  using Text = std::u16string;
  // One failure per conversion: "maybe" is neither a Boolean word nor a number, Unsupported has no
  // text, and 1e10 exceeds 2147483647.
  const Bag unreadable = {
      {u"ErrorShowEnabled", BagValue(Text(u"maybe"))},
      {u"ErrorWindowCaption", BagValue(Unsupported{})},
      {u"ApproximateBit", BagValue(1e10)},
  };
  // "x" and 5 match neither the new-instance settings nor the bare False, empty text and 0, so a
  // reset by the second load would show.
  const Bag full = {
      {u"ErrorShowEnabled", BagValue(true)},
      {u"ErrorWindowCaption", BagValue(Text(u"x"))},
      {u"ApproximateBit", BagValue(std::int32_t{5})},
  };
  struct Case {
    const char* Name;
    // Brings the control into its state before the load under test.
    std::function<void(ControlCore&)> Before;
    Bag Entries;
    bool ShowEnabled;
    Text Caption;
    std::int32_t Places;
  };
  const auto nothing = [](ControlCore&) {};
  const auto initialized = [](ControlCore& core) { core.InitProperties(); };
  // Values other than the new-instance ones, which proves that a load without entries keeps what
  // the setters gave, not what InitProperties gave.
  const auto initializedAndPut = [](ControlCore& core) {
    core.InitProperties();
    core.PutErrorShowEnabled(false);
    core.PutErrorWindowCaption(u"c");
    core.PutApproximateBit(7);
  };
  // Rows differ in which settings already had a value. With only ApproximateBit put, 3 survives
  // while the other two fall to False and empty text. In the converted row "-1" becomes true, the
  // integer 5 becomes "5", and "2.5" rounds to the even 2.
  const Case cases[] = {
      {"a fresh control, no entries", nothing, {}, false, u"", 0},
      {"a fresh control, only the caption", nothing, {{u"ErrorWindowCaption", BagValue(Text(u"only"))}}, false,
       u"only", 0},
      {"a fresh control, only ApproximateBit", nothing, {{u"ApproximateBit", BagValue(std::int32_t{-1})}}, false, u"",
       -1},
      {"a fresh control, unreadable values", nothing, unreadable, false, u"", 0},
      {"a fresh control, converted values", nothing,
       {{u"ErrorShowEnabled", BagValue(Text(u"-1"))},
        {u"ErrorWindowCaption", BagValue(std::int32_t{5})},
        {u"ApproximateBit", BagValue(Text(u"2.5"))}},
       true, u"5", 2},
      {"an initialized control, no entries", initialized, {}, true, Text(NewInstanceCaption), -1},
      {"an initialized control, unreadable values", initialized, unreadable, true, Text(NewInstanceCaption), -1},
      {"settings put after initializing, no entries", initializedAndPut, {}, false, u"c", 7},
      {"settings put after initializing, only the caption", initializedAndPut,
       {{u"ErrorWindowCaption", BagValue(Text(u"new"))}}, false, u"new", 7},
      {"only ApproximateBit put, no entries", [](ControlCore& core) { core.PutApproximateBit(3); }, {}, false, u"",
       3},
      {"loaded before, no entries", [&](ControlCore& core) { Load(core, full); }, {}, true, u"x", 5},
      {"loaded before, unreadable values", [&](ControlCore& core) { Load(core, full); }, unreadable, true, u"x", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new pair per row, since a core that was loaded once no longer counts as fresh.
    RecordingFace face;
    ControlCore core(face);
    c.Before(core);
    // Setters in Before have already notified, three times after initializedAndPut, so the load is
    // measured against this count and not against zero.
    const std::size_t notified = face.changes.size();
    Load(core, c.Entries);
    EXPECT_EQ(core.ErrorShowEnabled(), c.ShowEnabled);
    EXPECT_EQ(core.ErrorWindowCaption(), c.Caption);
    EXPECT_EQ(core.ApproximateBit(), c.Places);
    EXPECT_EQ(face.changes.size(), notified) << "loading sends no notification";
  }
}

// A layout without "ApproximateBit" rounds every result to whole numbers; one without
// "ErrorShowEnabled" shows no message box.
TEST(ControlCoreReadTest, AFreshControlLoadedWithoutEntriesRoundsToWholeNumbersAndShowsNoBox) {
  RecordingFace face;
  ControlCore core(face);
  // No setting was given a value before, so this empty load leaves False, empty text and 0.
  Load(core, {});
  std::u16string line = u"14/3";
  // 14/3 is 4.67 and rounds to 5 at 0 places.
  EXPECT_EQ(core.GetExpressionValue(line), u"5");
  std::u16string faulty = u"1/0";
  EXPECT_EQ(core.GetExpressionValue(faulty), u"Error");
  EXPECT_TRUE(face.boxes.empty());
  // The missing box doesn't hide the error from the caller.
  EXPECT_EQ(core.ErrorNumber(), 5);
}

TEST(BagConversionTest, ConvertsAsTheControlReadsSavedEntries) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  using Text = std::u16string;
  // One input with its expected result from each of the three conversions; nullopt means the value
  // doesn't convert.
  struct Case {
    BagValue Value;
    std::optional<bool> Boolean;
    std::optional<std::int32_t> Int32;
    std::optional<Text> AsText;
  };
  // The rows pin where the conversions part: NaN has a text but no Boolean or integer, 3e9 is true
  // but too large for an integer, and " TRUE " is a Boolean but no number. 2.5 and 3.5 give 2 and
  // 4, which shows ties going to even.
  const Case cases[] = {
      {BagValue(true), true, -1, Text(u"True")},
      {BagValue(false), false, 0, Text(u"False")},
      {BagValue(std::int16_t{-3}), true, -3, Text(u"-3")},
      {BagValue(std::int32_t{0}), false, 0, Text(u"0")},
      {BagValue(2.5), true, 2, Text(u"2.5")},
      {BagValue(3.5), true, 4, Text(u"3.5")},
      {BagValue(nan), std::nullopt, std::nullopt, Text(u"NaN")},
      {BagValue(3e9), true, std::nullopt, Text(u"3000000000")},
      {BagValue(Text(u" TRUE ")), true, std::nullopt, Text(u" TRUE ")},
      {BagValue(Text(u"false")), false, std::nullopt, Text(u"false")},
      {BagValue(Text(u" 2.5 ")), true, 2, Text(u" 2.5 ")},
      {BagValue(Text(u"0")), false, 0, Text(u"0")},
      {BagValue(Text(u"1e999")), true, std::nullopt, Text(u"1e999")},
      {BagValue(Text(u"2,5")), std::nullopt, std::nullopt, Text(u"2,5")},
      {BagValue(Text(u"")), std::nullopt, std::nullopt, Text(u"")},
      {BagValue(Unsupported{}), std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // Names the alternative by its index, from 0 for Unsupported to 5 for text. Rows of the same
    // type share an index.
    SCOPED_TRACE(testing::PrintToString(c.Value.index()));
    EXPECT_EQ(BagBoolean(c.Value), c.Boolean);
    EXPECT_EQ(BagInt32(c.Value), c.Int32);
    EXPECT_EQ(BagText(c.Value), c.AsText);
  }
}

// The Windows control file carries the pictures as bitmap files; they must be the drawings.
TEST(ControlPicturesTest, WindowsBitmapFilesAreTheDrawings) {
  const char* source = std::getenv("NUMBREL_TEST_SOURCE_DIR");
  // Must stop the test here, because building a std::string from a null pointer below is
  // undefined.
  ASSERT_NE(source, nullptr);
  const auto read = [&](const char* name) {
    // Binary mode, since text mode on Windows would alter bytes that look like line ends.
    std::FILE* file = std::fopen((std::string(source) + "/control/win/" + name).c_str(), "rb");
    std::vector<std::uint8_t> bytes;
    // A file that can't be opened reads as empty and so fails the comparison below.
    if (file == nullptr) return bytes;
    // c stays an int, so the byte 0xFF is not taken for EOF.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(file);
    return bytes;
  };
  // Compared byte for byte, headers and length included: 54 + 15 * 48 = 774 bytes for the toolbox
  // bitmap and 54 + 44 * 132 = 5862 for the face. A changed drawing thus needs its bitmap file
  // changed too.
  EXPECT_EQ(read("Toolbox.bmp"), std::vector<std::uint8_t>(ToolboxBitmap.begin(), ToolboxBitmap.end()));
  EXPECT_EQ(read("Face.bmp"), std::vector<std::uint8_t>(FacePicture.begin(), FacePicture.end()));
}

}  // namespace
}  // namespace numbrel::control
