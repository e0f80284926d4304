// The component layer's own functions: texts, GUIDs and variant conversions.

#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <numbrel/numbrel-control.h>

#include "control/host/Text.h"
#include "control/host/Variant.h"
#include "control/layer/Layer.h"

namespace numbrel {
namespace {

using host::Text;
using host::Variant;

// Calls the text, GUID, variant and status functions in the test's own process, with no registry
// and no control involved. Failure cases look at the output as well as the status where one is
// written: a refused UTF-8 text leaves null, a refused table conversion leaves an empty variant.
// Raw NbString and NbVariant values serve where a test needs a shape that the Text and Variant
// wrappers would hide, such as an unknown tag or a conversion onto itself.
TEST(LayerTextTest, KeepsLengthPrefixAndTerminator) {
  const char16_t units[] = {u'a', 0, u'b'};
  NbString text = NbStringAlloc(units, 3);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(NbStringLength(text), 3u);
  std::uint32_t bytes = 0;
  // The prefix lies in the four bytes before the text and counts bytes without the terminator, so
  // 3 units of 2 bytes give 6.
  std::memcpy(&bytes, reinterpret_cast<const char*>(text) - 4, 4);
  EXPECT_EQ(bytes, 6u);
  // The zero at index 1 is content and the one at index 3 the terminator, so a length has to come
  // from the prefix and not from a search for zero.
  EXPECT_EQ(text[1], 0);
  EXPECT_EQ(text[3], 0);
  EXPECT_EQ(layer::TextView(text), std::u16string_view(units, 3));
  NbStringFree(text);
  EXPECT_EQ(NbStringLength(nullptr), 0u);
  NbStringFree(nullptr);
}

TEST(LayerTextTest, AllocatesEveryLengthThePrefixCanHold) {
  // The longest text takes 4 GiB of zeros, which the system leaves untouched until written.
  NbString longest = NbStringAlloc(nullptr, NB_STRING_MAX_LENGTH);
  ASSERT_NE(longest, nullptr);
  EXPECT_EQ(NbStringLength(longest), NB_STRING_MAX_LENGTH);
  EXPECT_EQ(longest[NB_STRING_MAX_LENGTH - 1], 0);
  EXPECT_EQ(longest[NB_STRING_MAX_LENGTH], 0);
  NbStringFree(longest);
  // One unit more must be refused with null, since its byte count would no longer fit the 32-bit
  // prefix.
  EXPECT_EQ(NbStringAlloc(nullptr, NB_STRING_MAX_LENGTH + 1u), nullptr);
}

TEST(LayerTextTest, ConvertsUtf8BothWays) {
  const std::string utf8 = "\xE4\xBA\x91 \xF0\x9F\x98\x80 \xC3\xA9";  // 云, an emoji, é
  NbString text = nullptr;
  ASSERT_EQ(NbStringFromUtf8(utf8.data(), utf8.size(), &text), NB_S_OK);
  EXPECT_EQ(layer::TextView(text), std::u16string_view(u"云 \U0001F600 é"));
  char buffer[32];
  std::size_t size = 0;
  // The text needs 3 + 1 + 4 + 1 + 2 = 11 bytes. Four are too few, yet the full size is still
  // reported, so a caller can come back with a large enough buffer.
  EXPECT_EQ(NbStringToUtf8(text, buffer, 4, &size), NB_E_BAD_INDEX);
  EXPECT_EQ(size, utf8.size());
  ASSERT_EQ(NbStringToUtf8(text, buffer, sizeof buffer, &size), NB_S_OK);
  // Building the string from the bare pointer also shows that a terminator was written after the
  // 11 bytes.
  EXPECT_EQ(std::string(buffer), utf8);
  NbStringFree(text);
}

TEST(LayerTextTest, RefusesMalformedEncodings) {
  // In order: an overlong form of two bytes, one of three, an encoded surrogate, a code point past
  // U+10FFFF, a character cut short and a continuation byte with no lead.
  const char* const malformed[] = {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE4\xBA", "\x80"};
  for (const char* bytes : malformed) {
    SCOPED_TRACE(bytes);
    // Starts as a non-null dummy, so the null found afterwards must have been written by the
    // refusing call.
    NbString text = reinterpret_cast<NbString>(1);
    EXPECT_EQ(NbStringFromUtf8(bytes, std::strlen(bytes), &text), NB_E_BAD_TEXT);
    EXPECT_EQ(text, nullptr);
  }
  // A high surrogate without its partner has no UTF-8 form; the conversion fails instead of
  // putting a substitute in its place.
  const Text lone(u"a\xD800");
  char buffer[16];
  std::size_t size = 0;
  EXPECT_EQ(NbStringToUtf8(lone.Get(), buffer, sizeof buffer, &size), NB_E_BAD_TEXT);
}

TEST(LayerGuidTest, FormatsAndParsesBracedText) {
  char text[NB_GUID_TEXT_SIZE];
  NbGuidFormat(&NbClsidNumbrel, text);
  EXPECT_STREQ(text, "{5EA0321E-71B1-4A27-A9B0-F93C417DC806}");
  NbGuid parsed{};
  // Parsing takes lower-case digits, while formatting writes upper case, so a text may change its
  // case on a round trip.
  const std::string lower = "{5ea0321e-71b1-4a27-a9b0-f93c417dc806}";
  ASSERT_EQ(NbGuidParse(lower.data(), lower.size(), &parsed), NB_S_OK);
  EXPECT_TRUE(NbGuidEqual(&parsed, &NbClsidNumbrel));
  EXPECT_FALSE(NbGuidEqual(&parsed, &NbIidNumbrel));
}

TEST(LayerGuidTest, RefusesOtherTexts) {
  // In order: no braces, a digit too few, a digit too many, an underscore for a hyphen, a digit
  // that is not hexadecimal, and nothing.
  const char* const texts[] = {"5EA0321E-71B1-4A27-A9B0-F93C417DC806", "{5EA0321E-71B1-4A27-A9B0-F93C417DC80}",
                               "{5EA0321E-71B1-4A27-A9B0-F93C417DC8061}", "{5EA0321E_71B1-4A27-A9B0-F93C417DC806}",
                               "{5EA0321G-71B1-4A27-A9B0-F93C417DC806}", ""};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    NbGuid guid{};
    EXPECT_EQ(NbGuidParse(text, std::strlen(text), &guid), NB_E_INVALID_ARG);
  }
}

// One row of the conversion table. Number counts only when Status is NB_S_OK, because the loop
// leaves a refused row before comparing it.
struct ConversionCase {
  const char* Name;
  Variant Source;
  NbVarType Target;
  NbStatus Status;
  double Number;  // the converted number, or -1/0 for Booleans
};

TEST(LayerVariantTest, ConvertsBetweenTypes) {
  // True converts to -1, and ties round to the even neighbour: 2.5 gives 2 and -3.5 gives -4. The
  // range rows sit right at the limits, with 2147483648 and 32768 each one too many. Text may have
  // blanks around it and an exponent, so "1.5e1" gives 15. A number too large for a double
  // overflows, but one too small becomes 0.
  const ConversionCase cases[] = {
      {"bool from int", Variant::Int32(5), NB_VT_BOOL, NB_S_OK, -1},
      {"bool from zero double", Variant::Double(0.0), NB_VT_BOOL, NB_S_OK, 0},
      {"bool from True text", Variant::FromText(u" TRUE "), NB_VT_BOOL, NB_S_OK, -1},
      {"bool from number text", Variant::FromText(u"0"), NB_VT_BOOL, NB_S_OK, 0},
      {"bool from word", Variant::FromText(u"yes"), NB_VT_BOOL, NB_E_TYPE_MISMATCH, 0},
      {"bool from NaN", Variant::Double(std::nan("")), NB_VT_BOOL, NB_E_TYPE_MISMATCH, 0},
      {"int32 ties to even", Variant::Double(2.5), NB_VT_INT32, NB_S_OK, 2},
      {"int32 ties to even up", Variant::Double(-3.5), NB_VT_INT32, NB_S_OK, -4},
      {"int32 from bool", Variant::Bool(true), NB_VT_INT32, NB_S_OK, -1},
      {"int32 from text", Variant::FromText(u" 99 "), NB_VT_INT32, NB_S_OK, 99},
      {"int32 from exponent text", Variant::FromText(u"1.5e1"), NB_VT_INT32, NB_S_OK, 15},
      {"int32 beyond range", Variant::Double(2147483648.0), NB_VT_INT32, NB_E_OVERFLOW, 0},
      {"int16 beyond range", Variant::Int32(32768), NB_VT_INT16, NB_E_OVERFLOW, 0},
      {"int16 at its edge", Variant::Int32(-32768), NB_VT_INT16, NB_S_OK, -32768},
      {"int32 from text with comma", Variant::FromText(u"1,5"), NB_VT_INT32, NB_E_TYPE_MISMATCH, 0},
      {"double from text", Variant::FromText(u"-2.25E-1"), NB_VT_DOUBLE, NB_S_OK, -0.225},
      {"double from huge text", Variant::FromText(u"1e999"), NB_VT_DOUBLE, NB_E_OVERFLOW, 0},
      {"double from tiny text", Variant::FromText(u"1e-999"), NB_VT_DOUBLE, NB_S_OK, 0},
      {"double from point only", Variant::FromText(u"."), NB_VT_DOUBLE, NB_E_TYPE_MISMATCH, 0},
      {"text from number", Variant::Int32(5), NB_VT_TEXT, NB_E_TYPE_MISMATCH, 0},
      {"anything from empty", Variant(), NB_VT_INT32, NB_E_TYPE_MISMATCH, 0},
  };
  for (const ConversionCase& row : cases) {
    SCOPED_TRACE(row.Name);
    NbVariant target;
    NbVariantInit(&target);
    ASSERT_EQ(NbVariantChangeType(&target, &row.Source.Raw(), row.Target), row.Status);
    if (row.Status != NB_S_OK) {
      // A refused conversion leaves the target as NbVariantInit made it, with no half-written
      // result.
      EXPECT_EQ(target.Type, NB_VT_EMPTY);
      continue;
    }
    const Variant result = Variant::Adopt(target);
    ASSERT_EQ(result.Type(), row.Target);
    // Reading each result as a double lets one column serve Booleans, integers and doubles.
    EXPECT_EQ(*result.AsDouble(), row.Number);
  }
}

TEST(LayerVariantTest, ReadsThroughTextReferences) {
  Text text(u"42");
  const Variant reference = Variant::TextRef(text);
  EXPECT_EQ(reference.AsInt32(), 42);
  EXPECT_EQ(reference.AsText(), u"42");
  NbVariant dangling;
  NbVariantInit(&dangling);
  // The tag promises a reference, but no pointer was set after NbVariantInit; the conversion must
  // refuse it before reading through it.
  dangling.Type = NB_VT_TEXT | NB_VT_BYREF;
  NbVariant target;
  NbVariantInit(&target);
  EXPECT_EQ(NbVariantChangeType(&target, &dangling, NB_VT_TEXT), NB_E_INVALID_ARG);
}

TEST(LayerVariantTest, RefusesUnknownTypeTags) {
  NbVariant odd;
  NbVariantInit(&odd);
  odd.Type = 0x77;
  NbVariant target;
  NbVariantInit(&target);
  EXPECT_EQ(NbVariantChangeType(&target, &odd, NB_VT_INT32), NB_E_BAD_VAR_TYPE);
  EXPECT_EQ(NbVariantCopy(&target, &odd), NB_E_BAD_VAR_TYPE);
  EXPECT_EQ(NbVariantClear(&odd), NB_E_BAD_VAR_TYPE);
  // Clearing leaves an unknown value as it was, tag included, since nothing tells what such a
  // value holds.
  EXPECT_EQ(odd.Type, 0x77);
  // Here the source is valid and only the requested type is unknown, so the target tag is checked
  // too.
  const Variant number = Variant::Int32(1);
  EXPECT_EQ(NbVariantChangeType(&target, &number.Raw(), 0x77), NB_E_BAD_VAR_TYPE);
}

TEST(LayerVariantTest, ConvertsInPlaceAndCopiesTexts) {
  NbVariant value;
  NbVariantInit(&value);
  value.Type = NB_VT_TEXT;
  value.Value.Text = layer::NewText(u"12");
  // Source and target are the same variant, so the text must be read before the number replaces
  // it.
  ASSERT_EQ(NbVariantChangeType(&value, &value, NB_VT_INT32), NB_S_OK);
  EXPECT_EQ(value.Type, NB_VT_INT32);
  EXPECT_EQ(value.Value.Int32, 12);
  const Variant original = Variant::FromText(u"copy me");
  const Variant copy = original;
  // A copy has its own text. With a shared pointer, clearing one variant would leave the other
  // with a freed text.
  EXPECT_NE(copy.Raw().Value.Text, original.Raw().Value.Text);
  EXPECT_EQ(copy.AsText(), u"copy me");
}

TEST(LayerStatusTest, DescribesStatuses) {
  EXPECT_STREQ(NbStatusText(NB_E_TYPE_MISMATCH), "argument type mismatch");
  EXPECT_STREQ(NbStatusText(NB_E_REGISTRY_MALFORMED), "the class registry file is malformed");
  // An unlisted status still yields a printable text instead of null.
  EXPECT_STREQ(NbStatusText(static_cast<NbStatus>(0x8BADF00D)), "unknown status");
}

}  // namespace
}  // namespace numbrel
