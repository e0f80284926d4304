// The line format that the class registry and the saved layout share: every reader takes its
// escapes alike (the registry, the host library's layout and the Windows demo's), every writer
// writes the one syntax, and the files that earlier versions wrote read as they did.

#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "common/LayoutText.h"
#include "common/Unicode.h"
#include "control/host/Layout.h"
#include "control/registry/Registry.h"
#include "control/registry/RegistryFile.h"
#include "control/tests/TestSupport.h"

namespace numbrel {
namespace {

constexpr const char* ClassHead = "[class {5EA0321E-71B1-4A27-A9B0-F93C417DC806}]\n";

// The registry reads value as the text of a class's "version", which takes any bytes.
std::optional<std::string> RegistryReads(const std::string& value, std::string& error) {
  const registry::RegistryParse parse =
      registry::ParseRegistry(std::string("numbrel-registry 1\n") + ClassHead + "file = /x\nversion = " + value + "\n");
  error = parse.Error;
  if (!parse.Ok) return std::nullopt;
  return *parse.Value.Sections.at(0).Find("version");
}

std::string LayoutWith(const std::string& value) { return "numbrel-layout 1\nobject A B\n  x = " + value + "\nend\n"; }

// The host library reads the entry x.
std::optional<host::Variant> HostReads(const std::string& value, std::string& error) {
  const host::LayoutRead read = host::ParseLayout(LayoutWith(value));
  error = read.Result.Message;
  if (!read.Result) return std::nullopt;
  return *read.Value.Objects.at(0).Properties.Find(u"x");
}

// The Windows demo reads the entry x.
std::optional<layout::LayoutValue> DemoReads(const std::string& value, std::string& error) {
  const layout::LayoutRead read = layout::ParseLayout(LayoutWith(value));
  error = read.Error;
  if (!read.Ok()) return std::nullopt;
  return read.Objects.at(0).Entries.at(0).Value;
}

TEST(LineFormatTest, EveryReaderReadsTheEscapesAlike) {
  struct Case {
    const char* Escaped;
    // What a text value (the layout's) holds, or null for a malformed one.
    const char16_t* Text;
    // What a byte value (the registry's) holds, or null for a malformed one.
    const char* Bytes;
  };
  const Case cases[] = {
      {"a\\\\b", u"a\\b", "a\\b"},
      {"say \\\"so\\\"", u"say \"so\"", "say \"so\""},
      {"\\n\\r\\t", u"\n\r\t", "\n\r\t"},
      {"\\u0041\\u4e2d\\u4E2D\\u0001\\u007F", u"A中中\x01\x7F", "A中中\x01\x7F"},
      {"\\uD83D\\uDE00", u"\U0001F600", "\U0001F600"},
      // The registry's earlier escape: one byte each, so that bytes join into characters.
      {"\\x41\\x09", u"A\t", "A\t"},
      {"\\xC3\\xA9 \\xe4\\xb8\\xad", u"é 中", "é 中"},
      // What only a UTF-16 text holds, and what only bytes hold.
      {"\\uD800", u"\xD800", nullptr},
      {"\\uDE00\\uD83D", u"\xDE00\xD83D", nullptr},
      {"\\uD83Dx", u"\xD83Dx", nullptr},
      {"\\xFF", nullptr, "\xFF"},
      {"\\xC3", nullptr, "\xC3"},
      {"\\q", nullptr, nullptr},
      {"a\\", nullptr, nullptr},
      {"\\u12", nullptr, nullptr},
      {"\\u12G4", nullptr, nullptr},
      {"\\x4", nullptr, nullptr},
      {"\\x4G", nullptr, nullptr},
      {"\\U00000041", nullptr, nullptr},
      {"\\X41", nullptr, nullptr},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Escaped);
    const std::string quoted = std::string("\"") + row.Escaped + "\"";
    std::string error;
    const std::optional<std::string> bytes = RegistryReads(row.Escaped, error);
    if (row.Bytes != nullptr) {
      EXPECT_EQ(bytes, std::string(row.Bytes)) << error;
    } else {
      EXPECT_EQ(error, "line 4: malformed escape");
    }
    const std::optional<host::Variant> hosted = HostReads(quoted, error);
    const std::optional<layout::LayoutValue> demo = DemoReads(quoted, error);
    if (row.Text != nullptr) {
      ASSERT_TRUE(hosted.has_value()) << error;
      EXPECT_EQ(hosted->AsText(), std::u16string(row.Text));
      ASSERT_TRUE(demo.has_value()) << error;
      EXPECT_EQ(std::get<std::u16string>(*demo), std::u16string(row.Text));
    } else {
      EXPECT_FALSE(hosted.has_value());
      EXPECT_EQ(error, "layout line 3: malformed quoted text");
    }
  }
}

TEST(LineFormatTest, EveryWriterWritesTheOneSyntaxAndEveryReaderReadsItBack) {
  const std::u16string values[] = {
      u" a\x01\"\\\n\r\tb\x7F ", u"\t", u" ", u"  two  ", u"# not a comment", u"= x =", u"云 \U0001F600",
  };
  for (const std::u16string& value : values) {
    SCOPED_TRACE(ToUtf8(value));
    registry::Registry entries;
    registry::RegistrySection section{"class", "{5EA0321E-71B1-4A27-A9B0-F93C417DC806}", {}};
    section.Set("file", "/x");
    section.Set("version", ToUtf8(value));
    entries.Put(section);
    const std::string registryText = registry::FormatRegistry(entries);
    EXPECT_EQ(registryText.find("\\x"), std::string::npos) << registryText;
    const registry::RegistryParse back = registry::ParseRegistry(registryText);
    ASSERT_TRUE(back.Ok) << back.Error;
    EXPECT_EQ(*back.Value.Sections.at(0).Find("version"), ToUtf8(value));

    host::Layout saved;
    saved.Objects.push_back({u"A", u"B", {}});
    saved.Objects[0].Properties.Set(u"x", host::Variant::FromText(value));
    std::string layoutText;
    ASSERT_TRUE(host::FormatLayout(saved, layoutText));
    EXPECT_EQ(layoutText.find("\\x"), std::string::npos) << layoutText;
    const host::LayoutRead hosted = host::ParseLayout(layoutText);
    ASSERT_TRUE(hosted.Result) << hosted.Result.Message;
    EXPECT_EQ(hosted.Value.Objects.at(0).Properties.Find(u"x")->AsText(), value);
    const layout::LayoutRead demo = layout::ParseLayout(layoutText);
    ASSERT_TRUE(demo.Ok()) << demo.Error;
    EXPECT_EQ(std::get<std::u16string>(demo.Objects.at(0).Entries.at(0).Value), value);
  }
  // The one syntax, bare in the registry (a space at either end escaped) and quoted in the
  // layout (the quote escaped).
  registry::Registry entries;
  registry::RegistrySection section{"class", "{5EA0321E-71B1-4A27-A9B0-F93C417DC806}", {}};
  section.Set("file", " /a\x01\"\\\n\t ");
  entries.Put(section);
  EXPECT_NE(registry::FormatRegistry(entries).find("\nfile = \\u0020/a\\u0001\"\\\\\\n\\t\\u0020\n"), std::string::npos);
  host::Layout saved;
  saved.Objects.push_back({u"A", u"B", {}});
  saved.Objects[0].Properties.Set(u"x", host::Variant::FromText(u" /a\x01\"\\\n\t "));
  std::string layoutText;
  ASSERT_TRUE(host::FormatLayout(saved, layoutText));
  EXPECT_NE(layoutText.find("\n  x = \" /a\\u0001\\\"\\\\\\n\\t \"\n"), std::string::npos) << layoutText;
}

// Both layout readers take a value as the same type and number.
TEST(LineFormatTest, BothLayoutReadersReadNumbersAlike) {
  struct Case {
    const char* Written;
    std::optional<double> Number;
  };
  const Case cases[] = {
      {"2.5e-3", 2.5e-3}, {"1.", 1.0},       {".5", 0.5},   {"-.5E+1", -5.0}, {"99999999999", 99999999999.0},
      {"1e-400", 0.0},    {"-1e-400", -0.0}, {"1e400", {}}, {"+1.5", {}},     {"1e", {}},
      {".e5", {}},        {"1.5.", {}},      {"nan", {}},   {"inf", {}},      {"0x1p3", {}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Written);
    std::string error;
    const std::optional<host::Variant> hosted = HostReads(row.Written, error);
    const std::optional<layout::LayoutValue> demo = DemoReads(row.Written, error);
    if (!row.Number) {
      EXPECT_FALSE(hosted.has_value());
      EXPECT_FALSE(demo.has_value());
      continue;
    }
    ASSERT_TRUE(hosted.has_value()) << error;
    ASSERT_TRUE(demo.has_value()) << error;
    EXPECT_EQ(hosted->Type(), NB_VT_DOUBLE);
    EXPECT_EQ(hosted->AsDouble(), *row.Number);
    EXPECT_EQ(std::signbit(*hosted->AsDouble()), std::signbit(*row.Number));
    EXPECT_EQ(std::get<double>(*demo), *row.Number);
    EXPECT_EQ(std::signbit(std::get<double>(*demo)), std::signbit(*row.Number));
  }
}

// What the writers of the earlier version wrote, byte for byte: the registry escaped with \xHH,
// the layout with \uXXXX.
constexpr std::string_view RegistryWrittenBefore =
    "# old\n"
    "numbrel-registry 1\n"
    "\n"
    "[class {5EA0321E-71B1-4A27-A9B0-F93C417DC806}]\n"
    "file = /opt/odd\\\\dir/tab\\x09here/nl\\x0Ax\\x01\\x7F\xC3\xA9\xFF/Numbrel.ocx\\x20\n"
    "version = \\x20\"3.05\"\\x20\n";
constexpr std::string_view LayoutWrittenBefore =
    "# Numbrel saved layout\n"
    "numbrel-layout 1\n"
    "object Numbrel1 Numbrelkit.Numbrel\n"
    "  errorwindowcaption = \" \\\"q\\\" \\\\ tab\\t cr\\r lf\\n \\u0001\\u007F 云 \xF0\x9F\x98\x80 \\uD800 \"\n"
    "  errorshowenabled = true\n"
    "  approximatebit = -1\n"
    "  small = 7\n"
    "  number = 0.1\n"
    "  whole = 3.0\n"
    "end\n";

TEST(LineFormatTest, FilesThatEarlierVersionsWroteReadAsTheyDid) {
  const testing::TempFolder folder;
  const std::string registryPath = folder.File("registry");
  testing::WriteFile(registryPath, RegistryWrittenBefore);
  const registry::RegistryLoad loaded = registry::LoadRegistry(registryPath);
  ASSERT_EQ(loaded.Status, NB_S_OK) << loaded.Error;
  const registry::RegistrySection& section = loaded.Value.Sections.at(0);
  const std::string file = "/opt/odd\\dir/tab\there/nl\nx\x01\x7F\xC3\xA9\xFF/Numbrel.ocx ";
  EXPECT_EQ(*section.Find("file"), file);
  EXPECT_EQ(*section.Find("version"), " \"3.05\" ");
  EXPECT_EQ(loaded.Value.Preamble, registry::RegistryComments{"# old"});
  // Written again, it is in the one syntax and reads back the same.
  const std::string rewritten = registry::FormatRegistry(loaded.Value);
  EXPECT_EQ(rewritten,
            "# old\n"
            "numbrel-registry 1\n"
            "\n"
            "[class {5EA0321E-71B1-4A27-A9B0-F93C417DC806}]\n"
            "file = /opt/odd\\\\dir/tab\\there/nl\\nx\\u0001\\u007F\xC3\xA9\xFF/Numbrel.ocx\\u0020\n"
            "version = \\u0020\"3.05\"\\u0020\n");
  const registry::RegistryParse again = registry::ParseRegistry(rewritten);
  ASSERT_TRUE(again.Ok) << again.Error;
  EXPECT_EQ(*again.Value.Sections.at(0).Find("file"), file);

  const std::string layoutPath = folder.File("form1.layout");
  testing::WriteFile(layoutPath, LayoutWrittenBefore);
  const std::u16string caption = u" \"q\" \\ tab\t cr\r lf\n \x01\x7F 云 \U0001F600 \xD800 ";
  const host::LayoutRead hosted = host::ReadLayoutFile(layoutPath);
  ASSERT_TRUE(hosted.Result) << hosted.Result.Message;
  const host::PropertyBag& bag = hosted.Value.Objects.at(0).Properties;
  EXPECT_EQ(bag.Find(u"ErrorWindowCaption")->AsText(), caption);
  EXPECT_EQ(bag.Find(u"ErrorShowEnabled")->AsBool(), true);
  EXPECT_EQ(bag.Find(u"ApproximateBit")->AsInt32(), -1);
  EXPECT_EQ(bag.Find(u"Small")->Type(), NB_VT_INT32);
  EXPECT_EQ(bag.Find(u"Number")->AsDouble(), 0.1);
  EXPECT_EQ(bag.Find(u"Whole")->Type(), NB_VT_DOUBLE);
  const layout::LayoutRead demo = layout::ParseLayout(LayoutWrittenBefore);
  ASSERT_TRUE(demo.Ok()) << demo.Error;
  EXPECT_EQ(std::get<std::u16string>(demo.Find(u"Numbrel1")->Find(u"ErrorWindowCaption")->Value), caption);
  // The layout's syntax is the one written, so a layout is written again byte for byte.
  ASSERT_TRUE(host::WriteLayoutFile(layoutPath, hosted.Value));
  EXPECT_EQ(testing::ReadFile(layoutPath), LayoutWrittenBefore);
}

}  // namespace
}  // namespace numbrel
