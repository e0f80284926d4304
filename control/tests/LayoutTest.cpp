// Property bags and the saved layout's text form.

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "control/host/Layout.h"
#include "control/layer/Layer.h"
#include "control/registry/FileAccess.h"
#include "control/tests/TestSupport.h"

namespace numbrel {
namespace {

using host::Layout;
using host::PropertyBag;
using host::Variant;

// Nothing in the text names a type: bare digits give an int32, True a Boolean and quotes a text. A
// comment may come before the header.
constexpr const char* DemoLayout =
    "# the demo window\n"
    "numbrel-layout 1\n"
    "object Numbrel1 Numbrelkit.Numbrel\n"
    "  extentx = 1164\n"
    "  extenty = 1164\n"
    "  errorshowenabled = True\n"
    "  errorwindowcaption = \"[云舟表达式求值控件]发现错误：(\"\n"
    "  approximatebit = -1\n"
    "end\n";

// The bag is used both through its C interface, where every call passes the interface pointer as
// first argument, and through its own methods. Both see the same entries.
TEST(HostPropertyBagTest, ReadsAndWritesByNameWithoutRegardToCase) {
  PropertyBag bag;
  NbPropertyBag* face = bag.Interface();
  NbVariant value;
  NbVariantInit(&value);
  value.Type = NB_VT_INT32;
  value.Value.Int32 = 7;
  ASSERT_EQ(face->Vtbl->Write(face, u"ApproximateBit", &value), NB_S_OK);
  // The variant is handed over uninitialised, so Read must fill it without first clearing what it
  // seems to hold.
  NbVariant read;
  ASSERT_EQ(face->Vtbl->Read(face, u"APPROXIMATEBIT", &read), NB_S_OK);
  EXPECT_EQ(read.Type, NB_VT_INT32);
  EXPECT_EQ(read.Value.Int32, 7);
  // Only whole names match: one extra letter finds nothing, and the output is set to empty instead
  // of keeping the earlier 7.
  EXPECT_EQ(face->Vtbl->Read(face, u"ApproximateBits", &read), NB_E_ELEMENT_NOT_FOUND);
  EXPECT_EQ(read.Type, NB_VT_EMPTY);
  // Setting a name in another spelling replaces the entry instead of adding a second one, and the
  // stored name takes the latest spelling.
  bag.Set(u"approximatebit", Variant::Int32(8));
  ASSERT_EQ(bag.Entries().size(), 1u);
  EXPECT_EQ(bag.Entries()[0].Name, u"approximatebit");
  EXPECT_EQ(bag.Find(u"ApproximateBit")->AsInt32(), 8);
}

// A copied bag needs an interface that leads to its own entries. If the copy kept the interface of
// the original, the read below would give "y", the value set after copying.
TEST(HostPropertyBagTest, CopiesKeepTheirOwnInterface) {
  PropertyBag original;
  original.Set(u"a", Variant::FromText(u"x"));
  const PropertyBag copy = original;
  original.Set(u"a", Variant::FromText(u"y"));
  NbVariant read;
  ASSERT_EQ(copy.Interface()->Vtbl->Read(copy.Interface(), u"a", &read), NB_S_OK);
  // Reading hands out a text that the caller must release, so the raw variant is adopted here.
  const Variant value = Variant::Adopt(read);
  EXPECT_EQ(value.AsText(), u"x");
}

// Object names are looked up without regard to case, like entry names, so "numbrel1" finds
// Numbrel1.
TEST(SavedLayoutTest, ReadsTheDemoLayout) {
  const host::LayoutRead read = host::ParseLayout(DemoLayout);
  ASSERT_TRUE(read.Result) << read.Result.Message;
  const host::LayoutObject* object = read.Value.Find(u"numbrel1");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->ClassName, u"Numbrelkit.Numbrel");
  const PropertyBag& bag = object->Properties;
  EXPECT_EQ(bag.Find(u"ExtentX")->Type(), NB_VT_INT32);
  EXPECT_EQ(bag.Find(u"ExtentY")->AsInt32(), 1164);
  EXPECT_EQ(bag.Find(u"ErrorShowEnabled")->Type(), NB_VT_BOOL);
  EXPECT_EQ(bag.Find(u"ErrorShowEnabled")->AsBool(), true);
  EXPECT_EQ(bag.Find(u"ErrorWindowCaption")->AsText(), u"[云舟表达式求值控件]发现错误：(");
  EXPECT_EQ(bag.Find(u"ApproximateBit")->AsInt32(), -1);
}

// Values must survive a save and a load, though not always their exact type. Formatting the loaded
// layout again must give the same bytes, so repeated saving does not change a file.
TEST(SavedLayoutTest, WritesWhatItReadsBack) {
  Layout layout;
  layout.Objects.push_back({u"Numbrel1", u"{5EA0321E-71B1-4A27-A9B0-F93C417DC806}", {}});
  PropertyBag& bag = layout.Objects[0].Properties;
  // The caption gathers what quoting could lose: outer blanks, quotes, a backslash, control
  // characters, a surrogate pair and a lone surrogate, which plain UTF-8 cannot express.
  bag.Set(u"Caption", Variant::FromText(u"  \"q\" \\ tab\t line\r\n\x01 云 \U0001F600 \xD800 "));
  bag.Set(u"Flag", Variant::Bool(false));
  bag.Set(u"Small", Variant::Int16(-3));
  bag.Set(u"Whole", Variant::Double(3.0));
  bag.Set(u"Tiny", Variant::Double(-1.5e-300));
  std::string text;
  ASSERT_TRUE(host::FormatLayout(layout, text));
  const host::LayoutRead read = host::ParseLayout(text);
  ASSERT_TRUE(read.Result) << read.Result.Message << "\n" << text;
  const PropertyBag& back = read.Value.Objects.at(0).Properties;
  EXPECT_EQ(back.Find(u"Caption")->AsText(), bag.Find(u"Caption")->AsText());
  EXPECT_EQ(back.Find(u"Flag")->Type(), NB_VT_BOOL);
  // The text form does not keep the width of an integer, so an int16 comes back as an int32 with
  // the same value.
  EXPECT_EQ(back.Find(u"Small")->Type(), NB_VT_INT32);
  EXPECT_EQ(back.Find(u"Small")->AsInt32(), -3);
  // A whole double must be written so that it differs from an integer; otherwise 3.0 would come
  // back as an int32.
  EXPECT_EQ(back.Find(u"Whole")->Type(), NB_VT_DOUBLE);
  EXPECT_EQ(back.Find(u"Tiny")->AsDouble(), -1.5e-300);
  std::string again;
  ASSERT_TRUE(host::FormatLayout(read.Value, again));
  EXPECT_EQ(again, text);
}

TEST(SavedLayoutTest, RefusesMalformedLayouts) {
  struct Case {
    const char* Text;
    const char* Error;
  };
  // Lines count from 1. A missing "end" is reported at the last line read, here 3, and not where
  // the object began. A duplicate is reported at its second appearance and in that spelling. Text
  // without a closing quote is a malformed value, while errors between the quotes are malformed
  // quoted text.
  const Case cases[] = {
      {"object A Numbrelkit.Numbrel\nend\n", "layout line 1: expected the header \"numbrel-layout 1\""},
      {"numbrel-layout 1\nobject A Numbrelkit.Numbrel\n  x = 1\n", "layout line 3: the object A lacks its \"end\""},
      {"numbrel-layout 1\n  x = 1\n", "layout line 2: expected \"object NAME CLASS\""},
      {"numbrel-layout 1\nobject 1A Numbrelkit.Numbrel\nend\n", "layout line 2: malformed object name \"1A\""},
      {"numbrel-layout 1\nobject A Numbrelkit..\nend\n", "layout line 2: malformed class \"Numbrelkit..\""},
      {"numbrel-layout 1\nobject A B\nend\nobject a B\nend\n", "layout line 4: the object a appears twice"},
      {"numbrel-layout 1\nobject A B\n  x 1\nend\n", "layout line 3: expected \"name = value\" or \"end\""},
      {"numbrel-layout 1\nobject A B\n  x-y = 1\nend\n", "layout line 3: malformed entry name \"x-y\""},
      {"numbrel-layout 1\nobject A B\n  x = 1\n  X = 2\nend\n", "layout line 4: the entry X appears twice"},
      {"numbrel-layout 1\nobject A B\n  x = \"open\nend\n", "layout line 3: malformed value \"\"open\""},
      {"numbrel-layout 1\nobject A B\n  x = \"a\"b\"\nend\n", "layout line 3: malformed quoted text"},
      {"numbrel-layout 1\nobject A B\n  x = \"\\q\"\nend\n", "layout line 3: malformed quoted text"},
      {"numbrel-layout 1\nobject A B\n  x = \"\\u12\"\nend\n", "layout line 3: malformed quoted text"},
      {"numbrel-layout 1\nobject A B\n  x = \"\xC3\"\nend\n", "layout line 3: malformed quoted text"},
      {"numbrel-layout 1\nobject A B\n  x = 1e999\nend\n", "layout line 3: malformed value \"1e999\""},
      {"numbrel-layout 1\nobject A B\n  x = yes\nend\n", "layout line 3: malformed value \"yes\""},
      {"numbrel-layout 1\nobject A B\n  x =\nend\n", "layout line 3: malformed value \"\""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Text);
    const host::LayoutRead read = host::ParseLayout(row.Text);
    EXPECT_EQ(read.Result.Status, NB_E_LAYOUT_MALFORMED);
    EXPECT_EQ(read.Result.Message, row.Error);
    // A failure on a later line also discards the objects already parsed, so a caller never sees
    // half a layout.
    EXPECT_TRUE(read.Value.Objects.empty());
  }
}

TEST(SavedLayoutTest, RefusesToSaveWhatItCannotHold) {
  host::Text target(u"x");
  // An empty variant, a reference and an infinity have no written form. Saving refuses them and
  // names the entry and its object, instead of writing something that could not be read back.
  const Variant unsaveable[] = {Variant(), Variant::TextRef(target), Variant::Double(std::numeric_limits<double>::infinity())};
  for (const Variant& value : unsaveable) {
    SCOPED_TRACE(value.Type());
    Layout layout;
    layout.Objects.push_back({u"A", u"B", {}});
    layout.Objects[0].Properties.Set(u"x", value);
    std::string text;
    const host::Outcome outcome = host::FormatLayout(layout, text);
    EXPECT_EQ(outcome.Status, NB_E_INVALID_ARG);
    EXPECT_EQ(outcome.Message, "the entry x of A cannot be saved");
  }
}

TEST(SavedLayoutTest, FilesRoundTrip) {
  const testing::TempFolder folder;
  const std::string path = folder.File("form1.layout");
  testing::WriteFile(path, DemoLayout);
  const host::LayoutRead read = host::ReadLayoutFile(path);
  ASSERT_TRUE(read.Result) << read.Result.Message;
  // Saving goes over the very file that was just read, so replacing an existing layout is covered
  // too.
  ASSERT_TRUE(host::WriteLayoutFile(path, read.Value));
  const host::LayoutRead again = host::ReadLayoutFile(path);
  ASSERT_TRUE(again.Result) << again.Result.Message;
  EXPECT_EQ(again.Value.Objects.size(), read.Value.Objects.size());
}

// The kind and size of a file must be checked before its content is read. Otherwise a pipe without
// a writer could block the reader, and /dev/zero would never come to an end.
TEST(SavedLayoutTest, RefusesFilesThatCannotBeReadAtOnceWithTheReason) {
  const testing::TempFolder folder;
  const std::string pipe = folder.File("pipe.layout");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string oversized = folder.File("oversized.layout");
  testing::WriteFile(oversized, "numbrel-layout 1\n");
  // Growing the file by truncate reaches 16777217 bytes, one past the limit, without writing them.
  // The valid header leaves the size as the only ground for refusal.
  ASSERT_EQ(::truncate(oversized.c_str(), static_cast<off_t>(registry::MaxFileSize) + 1), 0);
  const std::string linked = folder.File("linked.layout");
  // A link is judged by what it leads to, so this one is reported as a character device.
  ASSERT_EQ(::symlink("/dev/zero", linked.c_str()), 0);
  struct Case {
    std::string Path;
    std::string Reason;
  };
  const Case cases[] = {
      {folder.File("missing.layout"), "No such file or directory"},
      {folder.Path(), "not a regular file (a folder)"},
      {pipe, "not a regular file (a named pipe)"},
      {"/dev/zero", "not a regular file (a character device)"},
      {linked, "not a regular file (a character device)"},
      {oversized, "larger than the limit of 16777216 bytes"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Path);
    const host::LayoutRead read = host::ReadLayoutFile(row.Path);
    EXPECT_EQ(read.Result.Status, NB_E_FAIL);
    // The message gives the path as the caller passed it, so for the link it names the link and
    // not its target.
    EXPECT_EQ(read.Result.Message, row.Path + ": the layout cannot be read: " + row.Reason);
  }
}

// Names the files of folder, sorted.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // A directory iterator promises no order, so the names are sorted to be comparable with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// Saving through a link must replace the content of the file behind it, while the link stays a
// link and the file keeps its mode. The temporary file must not take a name that already exists in
// the folder.
TEST(SavedLayoutTest, WriterFollowsNothingPlantedAndKeepsTheFilesModeAndLink) {
  const testing::TempFolder folder;
  const host::LayoutRead demo = host::ParseLayout(DemoLayout);
  ASSERT_TRUE(demo.Result) << demo.Result.Message;
  const std::string victim = folder.File("victim");
  testing::WriteFile(victim, "keep me");
  const std::string target = folder.File("form1.layout");
  testing::WriteFile(target, "old");
  // The mode is narrowed to the owner, so a writer that created its replacement with wider rights
  // would show up below.
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  const std::string link = folder.File("link.layout");
  // The link target is relative, so it has to be resolved against the folder of the link and not
  // the working directory.
  ASSERT_EQ(::symlink("form1.layout", link.c_str()), 0);
  // Links planted where a writer with fixed temporary names would write.
  for (const char* planted : {"link.layout.new", "form1.layout.new"}) {
    ASSERT_EQ(::symlink(victim.c_str(), folder.File(planted).c_str()), 0);
  }
  ASSERT_TRUE(host::WriteLayoutFile(link, demo.Value));
  // Had the writer opened one of the planted names, it would have followed the link and
  // overwritten this file.
  EXPECT_EQ(testing::ReadFile(victim), "keep me");
  struct stat info {};
  // lstat looks at the link itself; stat would follow it and report a regular file either way.
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // The mask drops the file type bits and keeps the permission bits.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_TRUE(host::ReadLayoutFile(target).Result);
  // The full listing also shows that no temporary file stays behind and that the planted links are
  // still there.
  EXPECT_EQ(FolderEntries(folder.Path()),
            (std::vector<std::string>{"form1.layout", "form1.layout.new", "link.layout", "link.layout.new", "victim"}));
}

TEST(SavedLayoutTest, WriterRefusesAFolderWithTheReason) {
  const testing::TempFolder folder;
  const host::Outcome written = host::WriteLayoutFile(folder.Path(), host::Layout{});
  EXPECT_EQ(written.Status, NB_E_FAIL);
  EXPECT_EQ(written.Message, folder.Path() + ": not a regular file (a folder)");
  // The parent folder does not exist, so the save fails at its first step, creating the temporary
  // file beside the target. The message carries the reason given by the system.
  const host::Outcome unmakeable = host::WriteLayoutFile(folder.File("no/such/folder.layout"), host::Layout{});
  EXPECT_EQ(unmakeable.Status, NB_E_FAIL);
  EXPECT_EQ(unmakeable.Message,
            folder.File("no/such/folder.layout") + ": cannot create a temporary file beside it: No such file or directory");
}

}  // namespace
}  // namespace numbrel
