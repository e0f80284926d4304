// The class registry: its text form, its refusal of malformed files, and locked atomic
// updates from concurrent and crashing writers.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <numbrel/numbrel-control.h>

#include "control/host/ObjectFactory.h"
#include "control/layer/Layer.h"
#include "control/registry/FileAccess.h"
#include "control/registry/RegistryFile.h"
#include "control/tests/TestSupport.h"

namespace numbrel {
namespace {

using registry::Registry;
using registry::RegistrySection;

// The doubled backslashes leave the escapes in the text itself, so the parser decodes them and not
// the compiler. The escaped blank at the end of the first file keeps a trailing space visible, and
// the comment and blank line around the header are part of what a valid text may hold.
constexpr const char* ValidText =
    "# a comment\n"
    "numbrel-registry 1\n"
    "\n"
    "[class {5EA0321E-71B1-4A27-A9B0-F93C417DC806}]\n"
    "file = /opt/with\\x20space/Numbrel.ocx\\x20\n"
    "threading = Apartment\n"
    "misc-status = 0x00020591\n"
    "toolbox-bitmap = /opt/a,b/Numbrel.ocx,30000\n"
    "[progid Numbrelkit.Numbrel]\n"
    "class = {5EA0321E-71B1-4A27-A9B0-F93C417DC806}\n"
    "[typelib {A9BDAE26-B77F-460F-A0B7-DA946CD8884B} 1.1]\n"
    "file = /opt/tab\\there\n"
    "locale = 1033\n";

// Builds a minimal valid class section, with an absolute path because a relative "file" is
// refused. Different numbers give different keys, so each adds an entry; the same number gives the
// same key, so a second Put replaces the first.
RegistrySection ClassSection(int number) {
  NbGuid guid = NbClsidNumbrel;
  // Only the first 32 bits of the class id change; the rest stays that of NbClsidNumbrel.
  guid.Data1 = static_cast<std::uint32_t>(number);
  RegistrySection section{"class", registry::ClassKey(guid), {}};
  section.Set("file", "/opt/class" + std::to_string(number) + ".so");
  return section;
}

// Looks up each kind of section in ValidText and compares the decoded values.
TEST(RegistryTextTest, ReadsValuesWithEscapes) {
  const registry::RegistryParse parse = registry::ParseRegistry(ValidText);
  ASSERT_TRUE(parse.Ok) << parse.Error;
  // The text spells this key in capitals, so the lookup has to ignore case; the progid below is
  // looked up in lower case for the same reason. The pointer refers into parse.Value and is good
  // only as long as parse lives.
  const RegistrySection* cls = parse.Value.Find("class", "{5ea0321e-71b1-4a27-a9b0-f93c417dc806}");
  ASSERT_NE(cls, nullptr);
  // Both \x20 escapes become spaces, and the one at the very end must not be trimmed away.
  EXPECT_EQ(*cls->Find("file"), "/opt/with space/Numbrel.ocx ");
  EXPECT_EQ(*cls->Find("toolbox-bitmap"), "/opt/a,b/Numbrel.ocx,30000");
  EXPECT_EQ(*parse.Value.Find("progid", "numbrelkit.numbrel")->Find("class"), "{5EA0321E-71B1-4A27-A9B0-F93C417DC806}");
  // A typelib key is the id and the version together, separated by a space. In the value, the
  // escape \t followed by "here" must turn into one tab character.
  EXPECT_EQ(*parse.Value.Find("typelib", "{A9BDAE26-B77F-460F-A0B7-DA946CD8884B} 1.1")->Find("file"), "/opt/tab\there");
}

TEST(RegistryTextTest, WritesWhatItReadsBack) {
  Registry original;
  RegistrySection section = ClassSection(7);
  // This value mixes a backslash, a line break, a control character and a trailing space, each of
  // which would be lost or misread if written raw. The space after \x01 also ends the C++ escape:
  // the "c" of "controls" is a hexadecimal digit and would otherwise be drawn into it.
  section.Set("file", "/odd\\path\nwith\x01 controls ");
  // A leading space has to survive as well, although blanks around the equals sign are only
  // layout.
  section.Set("version", " 3.05");
  original.Put(section);
  const std::string text = registry::FormatRegistry(original);
  // The control character may appear in the text only in escaped form.
  EXPECT_EQ(text.find('\x01'), std::string::npos);
  const registry::RegistryParse parse = registry::ParseRegistry(text);
  ASSERT_TRUE(parse.Ok) << parse.Error << "\n" << text;
  ASSERT_EQ(parse.Value.Sections.size(), 1u);
  EXPECT_EQ(*parse.Value.Sections[0].Find("file"), "/odd\\path\nwith\x01 controls ");
  EXPECT_EQ(*parse.Value.Sections[0].Find("version"), " 3.05");
  // Formatting what was parsed must give the same text again, so repeated updates do not alter
  // values they never touched.
  EXPECT_EQ(registry::FormatRegistry(parse.Value), text);
}

// Places each comment both before the header and at the end of the text, then checks that it lands
// in Preamble and Closing with the blanks around it removed. Carriage returns at the end count as
// blanks, while one inside the comment is kept.
TEST(RegistryTextTest, CommentsReadBackAsTheyWereWritten) {
  struct Case {
    const char* Line;
    const char* Comment;
  };
  const Case cases[] = {
      {"# plain", "# plain"},
      {"  \t# blanks around \t ", "# blanks around"},
      {"# a CR before a tab\r\t", "# a CR before a tab"},
      {"# two CRs\r\r", "# two CRs"},
      {"# an inner\rCR", "# an inner\rCR"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Line);
    const std::string line = row.Line;
    // The first copy ends with a plain line feed and the second with a carriage return and line
    // feed, so both line endings go through the same trimming. For "# two CRs\r\r" the second copy
    // therefore ends in three carriage returns, and all of them must go.
    const registry::RegistryParse parse = registry::ParseRegistry(line + "\nnumbrel-registry 1\n" + line + "\r\n");
    ASSERT_TRUE(parse.Ok) << parse.Error;
    const registry::RegistryComments expected = {row.Comment};
    EXPECT_EQ(parse.Value.Preamble, expected);
    EXPECT_EQ(parse.Value.Closing, expected);
    // A second round through the formatter and the parser must change nothing: the comments stay
    // equal and the text is identical.
    const std::string text = registry::FormatRegistry(parse.Value);
    const registry::RegistryParse again = registry::ParseRegistry(text);
    ASSERT_TRUE(again.Ok) << again.Error;
    EXPECT_EQ(again.Value.Preamble, expected);
    EXPECT_EQ(again.Value.Closing, expected);
    EXPECT_EQ(registry::FormatRegistry(again.Value), text);
  }
}

TEST(RegistryTextTest, RefusesMalformedTexts) {
  struct Case {
    const char* Text;
    const char* Error;
  };
  const Case cases[] = {
      {"", "the header \"numbrel-registry 1\" is missing"},
      {"numbrel-registry 2\n", "line 1: expected the header \"numbrel-registry 1\""},
      {"numbrel-registry 1\nfile = /x\n", "line 2: a value outside any section"},
      {"numbrel-registry 1\n[widget {5EA0321E-71B1-4A27-A9B0-F93C417DC806}]\n", "line 2: unknown section kind \"widget\""},
      {"numbrel-registry 1\n[class 5EA0321E]\nfile = /x\n", "line 2: malformed key \"5EA0321E\" of a class section"},
      {"numbrel-registry 1\n[class {5EA0321E-71B1-4A27-A9B0-F93C417DC806}\n", "line 2: a section header must end with \"]\""},
      {"numbrel-registry 1\n[class {5EA0321E-71B1-4A27-A9B0-F93C417DC806}]\nthreading = Apartment\n",
       "line 2: the section [class {5EA0321E-71B1-4A27-A9B0-F93C417DC806}] lacks \"file\""},
      {"numbrel-registry 1\n[class {5EA0321E-71B1-4A27-A9B0-F93C417DC806}]\nfile = relative/x\n",
       "line 3: malformed value of \"file\""},
      {"numbrel-registry 1\n[class {5EA0321E-71B1-4A27-A9B0-F93C417DC806}]\nfile = /x\ncolour = red\n",
       "line 4: unknown value \"colour\" in a class section"},
      {"numbrel-registry 1\n[class {5EA0321E-71B1-4A27-A9B0-F93C417DC806}]\nfile = /x\nfile = /y\n",
       "line 4: the value \"file\" appears twice"},
      {"numbrel-registry 1\n[class {5EA0321E-71B1-4A27-A9B0-F93C417DC806}]\nfile = /x\\q\n", "line 3: malformed escape"},
      {"numbrel-registry 1\n[class {5EA0321E-71B1-4A27-A9B0-F93C417DC806}]\nfile = /x\\x4\n", "line 3: malformed escape"},
      {"numbrel-registry 1\n[class {5EA0321E-71B1-4A27-A9B0-F93C417DC806}]\nfile = /x\nmisc-status = 591\n",
       "line 4: malformed value of \"misc-status\""},
      {"numbrel-registry 1\n[progid Numbrelkit.Numbrel]\nclass = {5EA0321E-71B1-4A27-A9B0-F93C417DC806}\n"
       "[progid NUMBRELKIT.NUMBREL]\n",
       "line 4: the section [progid NUMBRELKIT.NUMBREL] appears twice"},
      {"numbrel-registry 1\n[typelib {A9BDAE26-B77F-460F-A0B7-DA946CD8884B}]\nfile = /x\n",
       "line 2: malformed key \"{A9BDAE26-B77F-460F-A0B7-DA946CD8884B}\" of a typelib section"},
      {"numbrel-registry 1\n[class {5EA0321E-71B1-4A27-A9B0-F93C417DC806}]\nfile = /x\nkaputt\n",
       "line 4: expected \"name = value\""},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Text);
    const registry::RegistryParse parse = registry::ParseRegistry(row.Text);
    EXPECT_FALSE(parse.Ok);
    EXPECT_EQ(parse.Error, row.Error);
    // A refused text yields no sections at all, even when complete ones come before the error, as
    // in the row with the repeated progid.
    EXPECT_TRUE(parse.Value.Sections.empty());
  }
}

// Gives each test a fresh folder and a registry path inside it. folder_ has to be declared before
// path_, because members are initialised in that order and path_ is computed from it.
class RegistryFileTest : public ::testing::Test {
 protected:
  testing::TempFolder folder_;
  // The folders config and numbrel do not exist at first, so the first update has to create them
  // as well as the file.
  std::string path_ = folder_.File("config/numbrel/registry");
};

TEST_F(RegistryFileTest, MissingFileIsEmptyAndUpdatesCreateIt) {
  // A missing file counts as an empty registry and not as an error, which is what lets the first
  // update start from nothing.
  const registry::RegistryLoad empty = registry::LoadRegistry(path_);
  EXPECT_EQ(empty.Status, NB_S_OK);
  EXPECT_TRUE(empty.Value.Sections.empty());
  const registry::RegistryUpdate update =
      registry::UpdateRegistry(path_, [](Registry& entries) { entries.Put(ClassSection(1)); });
  ASSERT_EQ(update.Status, NB_S_OK) << update.Error;
  const registry::RegistryLoad loaded = registry::LoadRegistry(path_);
  ASSERT_EQ(loaded.Status, NB_S_OK) << loaded.Error;
  EXPECT_EQ(loaded.Value.Sections.size(), 1u);
}

TEST_F(RegistryFileTest, MalformedFileIsReportedAndLeftAlone) {
  // An update that changes nothing is enough to create the folders, which WriteFile would not do
  // by itself.
  ASSERT_EQ(registry::UpdateRegistry(path_, [](Registry&) {}).Status, NB_S_OK);
  const std::string broken = "numbrel-registry 1\n[class {5EA0321E}]\n";
  testing::WriteFile(path_, broken);
  const registry::RegistryLoad loaded = registry::LoadRegistry(path_);
  EXPECT_EQ(loaded.Status, NB_E_REGISTRY_MALFORMED);
  EXPECT_EQ(loaded.Error, path_ + ": line 2: malformed key \"{5EA0321E}\" of a class section");
  // Records whether the callback ran. It must not run on a file that failed to parse, since
  // writing back its result would destroy the contents that could not be read.
  bool changed = false;
  const registry::RegistryUpdate update = registry::UpdateRegistry(path_, [&](Registry&) { changed = true; });
  EXPECT_EQ(update.Status, NB_E_REGISTRY_MALFORMED);
  EXPECT_EQ(update.Error, loaded.Error);
  EXPECT_FALSE(changed);
  EXPECT_EQ(testing::ReadFile(path_), broken);
}

// Makes at path a file of the named kind that is no registry: a named pipe, a folder, a
// sparse file one byte beyond the size limit; "/dev/zero" is used as it is.
std::string MakeHostileFile(const testing::TempFolder& folder, const std::string& kind) {
  // Opening the device needs no setup, and nothing must be created or changed there.
  if (kind == "device") return "/dev/zero";
  const std::string path = folder.File(kind);
  if (kind == "pipe") {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  } else if (kind == "folder") {
    EXPECT_EQ(::mkdir(path.c_str(), 0700), 0);
  }
  // The file starts with a valid header so that its size is the only reason to refuse it.
  // Truncating to a greater length extends it to 16777217 bytes without writing them.
  if (kind == "oversized") {
    testing::WriteFile(path, "numbrel-registry 1\n");
    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(registry::MaxFileSize) + 1), 0);
  }
  return path;
}

TEST_F(RegistryFileTest, RefusesFilesThatAreNoRegularFilesAtOnceWithTheReason) {
  struct Case {
    const char* Kind;
    const char* Reason;
    // Tells whether the update gets as far as making its lock file. The oversized file is a
    // regular one, so the lock is made before the size is refused; for the other kinds nothing may
    // appear beside the path.
    bool Regular;
  };
  const Case cases[] = {
      {"pipe", "not a regular file (a named pipe)", false},
      {"device", "not a regular file (a character device)", false},
      {"folder", "not a regular file (a folder)", false},
      {"oversized", "larger than the limit of 16777216 bytes", true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.Kind);
    const std::string path = MakeHostileFile(folder_, row.Kind);
    // For the pipe this call must return by itself: no writer ever opens it, so a plain blocking
    // open for reading would hang the test here.
    const registry::RegistryLoad loaded = registry::LoadRegistry(path);
    EXPECT_EQ(loaded.Status, NB_E_REGISTRY_IO);
    EXPECT_EQ(loaded.Error, path + ": " + row.Reason);
    // A host creating the control reads it the same way.
    host::ClassRegistration found;
    const host::Outcome lookUp = host::FindClass(u"Numbrelkit.Numbrel", path, found);
    EXPECT_EQ(lookUp.Status, NB_E_REGISTRY_IO);
    EXPECT_EQ(lookUp.Message, loaded.Error);
    bool changed = false;
    const registry::RegistryUpdate update = registry::UpdateRegistry(path, [&](Registry&) { changed = true; });
    EXPECT_EQ(update.Status, NB_E_REGISTRY_IO);
    EXPECT_EQ(update.Error, loaded.Error);
    EXPECT_FALSE(changed);
    // What is no regular file is refused before anything is made beside it.
    EXPECT_EQ(testing::FileExists(path + ".lock"), row.Regular);
  }
}

TEST_F(RegistryFileTest, KeepsCommentsWhereTheyStandAndTheFilesModeAndGroup) {
  // The file goes directly into the temporary folder, which already exists, because this test
  // writes it by hand before any update.
  path_ = folder_.File("registry");
  const std::string before =
      "# billing control, do not remove\n"
      "numbrel-registry 1\n"
      "\n"
      "# the first class\n"
      "[class " + ClassSection(1).Key + "]\n"
      "  # where it lies\n"
      "file = /old/1.ocx\n"
      "\n"
      "# the end\n";
  testing::WriteFile(path_, before);
  constexpr gid_t OtherGroup = 65534;
  // Changing the group may need privileges the test lacks, so the result is remembered and the
  // group is compared only if the change worked. The user id -1 leaves the owner as it is.
  const bool canChangeGroup = ::chown(path_.c_str(), static_cast<uid_t>(-1), OtherGroup) == 0;
  ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);
  const registry::RegistryUpdate update = registry::UpdateRegistry(path_, [](Registry& entries) {
    // This section carries no comments of its own and replaces the one in the file, so the
    // comments expected below can only come from the old entry.
    entries.Put(ClassSection(1));
    entries.Put(ClassSection(2));
  });
  ASSERT_EQ(update.Status, NB_S_OK) << update.Error;
  const std::string written = testing::ReadFile(path_);
  // Compares everything before the second class. The file value is the new one, and the indented
  // comment comes back without its indentation. If the second class were absent, find would give
  // npos and the whole text, closing comment included, would fail the comparison.
  EXPECT_EQ(written.substr(0, written.find("[class " + ClassSection(2).Key)),
            "# billing control, do not remove\n"
            "numbrel-registry 1\n"
            "\n"
            "# the first class\n"
            "[class " + ClassSection(1).Key + "]\n"
            "# where it lies\n"
            "file = " + *ClassSection(1).Find("file") + "\n"
            "\n");
  // The closing comment with the line break on either side is 11 characters long, and it must stay
  // last although a section was added.
  EXPECT_EQ(written.substr(written.size() - 11), "\n# the end\n");
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  // The mask drops the file type from st_mode and keeps the permission bits together with the
  // set-id and sticky bits.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  if (canChangeGroup) {
    EXPECT_EQ(info.st_gid, OtherGroup);
  }
}

TEST_F(RegistryFileTest, WritesThroughASymbolicLinkUnderTheTargetsLock) {
  const std::string target = folder_.File("real/registry");
  ASSERT_EQ(::mkdir(folder_.File("real").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(folder_.File("config").c_str(), 0700), 0);
  const std::string link = folder_.File("config/registry");
  // The link's relative target is resolved from the folder the link lies in, config, and not from
  // the working folder.
  ASSERT_EQ(::symlink("../real/registry", link.c_str()), 0);
  // The second update starts from a target that has already been rewritten through the link, and
  // must still find the first entry.
  for (int number : {1, 2}) {
    const registry::RegistryUpdate update =
        registry::UpdateRegistry(link, [number](Registry& entries) { entries.Put(ClassSection(number)); });
    ASSERT_EQ(update.Status, NB_S_OK) << update.Error;
  }
  struct stat info {};
  // lstat describes the link itself, where stat would follow it; the check fails if an update put
  // a regular file in the link's place.
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(registry::LoadRegistry(target).Value.Sections.size(), 2u);
  // The lock is named after the target, so writers coming through the link and writers using the
  // real path exclude each other.
  EXPECT_TRUE(testing::FileExists(target + ".lock"));
  EXPECT_FALSE(testing::FileExists(link + ".lock"));
}

// Six processes each add 15 entries to one registry. If two of them read the same state and both
// wrote, one entry would vanish and the final count would fall below 90.
TEST_F(RegistryFileTest, ConcurrentWritersLoseNothing) {
  constexpr int Writers = 6;
  constexpr int UpdatesEach = 15;
  std::vector<pid_t> children;
  for (int writer = 0; writer < Writers; ++writer) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      bool ok = true;
      for (int i = 0; i < UpdatesEach; ++i) {
        // Keys never collide, because 15 updates stay below the step of 100: writer 5 uses 500 to
        // 514.
        const int number = writer * 100 + i;
        // The call stands before "&& ok", so the remaining updates still run after a failure, and
        // one failure keeps ok false.
        ok = registry::UpdateRegistry(path_, [number](Registry& entries) { entries.Put(ClassSection(number)); })
                 .Status == NB_S_OK && ok;
      }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const registry::RegistryLoad loaded = registry::LoadRegistry(path_);
  ASSERT_EQ(loaded.Status, NB_S_OK) << loaded.Error;
  EXPECT_EQ(loaded.Value.Sections.size(), static_cast<std::size_t>(Writers * UpdatesEach));
}

TEST_F(RegistryFileTest, WriterDyingMidUpdateLeavesTheOldRegistry) {
  ASSERT_EQ(registry::UpdateRegistry(path_, [](Registry& entries) { entries.Put(ClassSection(1)); }).Status, NB_S_OK);
  const std::string before = testing::ReadFile(path_);
  // The child must leave through _exit. Returning would run the fixture's destructor in the child
  // and remove the folder the parent still uses.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Dies holding the lock, after a half-written temporary file of its own.
    registry::UpdateRegistry(path_, [this](Registry&) {
      testing::WriteFile(path_ + ".tmp.crashed", "numbrel-registry 1\n[class");
      ::_exit(9);
    });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Status 9 proves that the child died inside the callback; 0 would mean that UpdateRegistry had
  // returned.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
  EXPECT_EQ(testing::ReadFile(path_), before);
  // The next writer must get the lock, which went with the dead process, and also clear away the
  // temporary file left behind.
  const registry::RegistryUpdate update =
      registry::UpdateRegistry(path_, [](Registry& entries) { entries.Put(ClassSection(2)); });
  ASSERT_EQ(update.Status, NB_S_OK) << update.Error;
  EXPECT_FALSE(testing::FileExists(path_ + ".tmp.crashed"));
  EXPECT_EQ(registry::LoadRegistry(path_).Value.Sections.size(), 2u);
}

// Another process that keeps the writers' lock (stopped, or holding it on purpose) is waited
// for only so long: the update then fails, says so, and leaves the registry as it was.
TEST_F(RegistryFileTest, ALockHeldElsewhereEndsTheWaitWithAMessage) {
  // Besides an entry to preserve, this update creates the lock file, which the open below expects
  // to exist.
  ASSERT_EQ(registry::UpdateRegistry(path_, [](Registry& entries) { entries.Put(ClassSection(1)); }).Status, NB_S_OK);
  const std::string before = testing::ReadFile(path_);
  const int held = ::open((path_ + ".lock").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  // A flock belongs to the open file description, so this one conflicts with the update's own
  // descriptor even within a single process. The update below therefore waits out its full 10
  // seconds.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const registry::RegistryUpdate update =
      registry::UpdateRegistry(path_, [](Registry& entries) { entries.Put(ClassSection(2)); });
  ::close(held);
  EXPECT_EQ(update.Status, NB_E_REGISTRY_IO);
  EXPECT_EQ(update.Error, path_ + ".lock: another process has held the lock for 10 s");
  EXPECT_EQ(testing::ReadFile(path_), before);
}

TEST(RegistryLocationTest, FollowsTheEnvironment) {
  {
    const testing::ScopedEnvironment named(registry::RegistryVariable, "/srv/numbrel.registry");
    EXPECT_EQ(registry::DefaultRegistryPath(), "/srv/numbrel.registry");
  }
  const testing::ScopedEnvironment unnamed(registry::RegistryVariable, nullptr);
  {
    const testing::ScopedEnvironment config("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(registry::DefaultRegistryPath(), "/cfg/numbrel/registry");
  }
  // A relative XDG_CONFIG_HOME is passed over as if it were unset, so the path comes from HOME.
  const testing::ScopedEnvironment relative("XDG_CONFIG_HOME", "relative");
  const testing::ScopedEnvironment home("HOME", "/home/someone");
  EXPECT_EQ(registry::DefaultRegistryPath(), "/home/someone/.config/numbrel/registry");
}

}  // namespace
}  // namespace numbrel
