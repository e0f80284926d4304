/*
 * Runs the history functions against real files and environment variables, and compares both the
 * text they return and what is left on disk. The first test changes two process-wide variables and
 * puts them back. The others share a fixture that makes a new temporary folder per test, so a name
 * such as "history" can be reused. An empty string from AppendHistory, or in Problem after
 * LoadHistory, means success; otherwise it holds the message.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/History.h"

namespace numbrel::cli {
namespace {

// No value removes the variable, which is a different case from setting it to an empty text.
void SetOrUnset(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

TEST(HistoryTest, TheFileFollowsTheStateHomeRules) {
  // An empty or relative state home counts as unset and falls back to the home folder; with
  // neither variable the path is empty.
  const struct {
    std::optional<std::string> StateHome;
    std::optional<std::string> Home;
    std::string Path;
  } cases[] = {
      {"/s", "/h", "/s/numbrel/history"},
      {std::nullopt, "/h", "/h/.local/state/numbrel/history"},
      {"", "/h", "/h/.local/state/numbrel/history"},
      {"relative", "/h", "/h/.local/state/numbrel/history"},
      {std::nullopt, std::nullopt, ""},
  };
  // A pointer from getenv may go stale once setenv runs, so the values are copied into strings
  // before the loop. The loop uses EXPECT, which does not leave the test, so the restoring calls
  // are reached after a mismatch too.
  const char* savedState = std::getenv("XDG_STATE_HOME");
  const char* savedHome = std::getenv("HOME");
  const std::optional<std::string> state = savedState ? std::optional<std::string>(savedState) : std::nullopt;
  const std::optional<std::string> home = savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
  for (const auto& [stateHome, homeDir, path] : cases) {
    SCOPED_TRACE(path);
    SetOrUnset("XDG_STATE_HOME", stateHome);
    SetOrUnset("HOME", homeDir);
    EXPECT_EQ(HistoryPath(), path);
  }
  SetOrUnset("XDG_STATE_HOME", state);
  SetOrUnset("HOME", home);
}

class HistoryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's real name over the six X characters, so it needs a string it may
    // change.
    std::string pattern = (std::filesystem::temp_directory_path() / "numbrel-history-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string Path(const std::string& name) const { return folder_ + "/" + name; }
  static void Write(const std::string& path, const std::string& text) {
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before the next call reads it.
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order; sorting makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string folder_;
};

// Lines that no typed line can be (empty, with a NUL byte, not UTF-8) are no entries, and are
// not written back; the newest entries are kept.
TEST_F(HistoryFileTest, LoadsOnlyLinesThatCanBeEntries) {
  const std::string path = Path("history");
  using namespace std::string_literals;
  // The s suffix keeps the NUL bytes, at which a plain literal would end. Of the seven lines,
  // "a=1", "中" and "last" remain, the last one although no LF ends it.
  Write(path, "a=1\n\n\0\0\0\nb\xFF\nx\0y\n中\nlast"s);
  const HistoryLoad load = LoadHistory(path);
  EXPECT_EQ(load.Problem, "");
  EXPECT_EQ(load.Entries, (std::vector<std::string>{"a=1", "中", "last"}));
  EXPECT_EQ(AppendHistory(path, {"new"}), "");
  EXPECT_EQ(Read(path), "a=1\n中\nlast\nnew\n");
  // A missing file is an empty history, not a problem.
  EXPECT_TRUE(LoadHistory(Path("missing")).Problem.empty());
}

// A history that cannot be read is named with the reason, and no session's lines replace it.
TEST_F(HistoryFileTest, AFileThatCannotBeReadIsLeftAsItIs) {
  const std::string large = Path("large");
  Write(large, "1+1\n");
  // Lengthens the file to 16777217 bytes, one more than the limit, without writing them out.
  ASSERT_EQ(::truncate(large.c_str(), static_cast<off_t>(MaxHistoryBytes) + 1), 0);
  const std::string folder = Path("folder");
  std::filesystem::create_directory(folder);
  const std::string device = "/dev/null";
  const struct {
    std::string Path;
    std::string Reason;
  } cases[] = {
      {large, "larger than the limit of 16777216 bytes"},
      {folder, "not a regular file (a folder)"},
      {device, "not a regular file (a character device)"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    const HistoryLoad load = LoadHistory(path);
    EXPECT_TRUE(load.Entries.empty());
    EXPECT_EQ(load.Problem, "cannot read the history " + path + ": " + reason);
    const std::string refused = AppendHistory(path, {"2*3"});
    EXPECT_NE(refused.find(reason), std::string::npos) << refused;
  }
  struct stat info {};
  ASSERT_EQ(::stat(large.c_str(), &info), 0);
  // The unchanged size shows that the refused append did not replace the file with a short one.
  EXPECT_EQ(info.st_size, static_cast<off_t>(MaxHistoryBytes) + 1);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// A symbolic link is written through to its target, which is what gets replaced and locked.
TEST_F(HistoryFileTest, WritesThroughASymbolicLink) {
  const std::string target = Path("kept");
  const std::string link = Path("history");
  Write(target, "old\n");
  std::filesystem::create_symlink("kept", link);
  EXPECT_EQ(AppendHistory(link, {"new"}), "");
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Read(target), "old\nnew\n");
  // The lock is named after the target, so sessions that come by the link and by the real name
  // meet at the same lock. The list also shows that no temporary file stays behind.
  EXPECT_EQ(Names(), (std::vector<std::string>{"history", "kept", "kept.lock"}));
  std::filesystem::create_symlink("loop", Path("loop"));
  EXPECT_NE(LoadHistory(Path("loop")).Problem.find("loop of symbolic links"), std::string::npos);
  EXPECT_NE(AppendHistory(Path("loop"), {"x"}).find("loop of symbolic links"), std::string::npos);
}

// A lock another process keeps is waited for only so long; then the save says why it failed
// and the file stays as it was. A lock file that is no regular file is refused at once.
TEST_F(HistoryFileTest, ALockHeldElsewhereEndsTheWaitWithAMessage) {
  const std::string path = Path("history");
  Write(path, "old\n");
  // An flock belongs to the open file, not to the process, so this descriptor shuts out the one
  // AppendHistory opens, as another process would.
  const int held = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const std::string said = AppendHistory(path, {"new"}, std::chrono::milliseconds(300));
  // The wait is told in whole seconds, so 300 ms reads as 0 s.
  EXPECT_EQ(said, "another session has held the lock " + path + ".lock for 0 s");
  EXPECT_EQ(Read(path), "old\n");
  ::close(held);
  EXPECT_EQ(AppendHistory(path, {"new"}, std::chrono::milliseconds(300)), "");
  EXPECT_EQ(Read(path), "old\nnew\n");
  const std::string piped = Path("piped");
  ASSERT_EQ(::mkfifo((piped + ".lock").c_str(), 0600), 0);
  EXPECT_EQ(AppendHistory(piped, {"x"}), "the lock file " + piped + ".lock is not a regular file");
}

// The temporary file of a writer that died under the lock is cleared by the next one.
TEST_F(HistoryFileTest, ClearsWhatADeadWriterLeft) {
  const std::string path = Path("history");
  // The leftover's name is the history's own with ".tmp." and six characters added. There is no
  // history yet, so the append also has to create one, without the text "half".
  Write(path + ".tmp.Ab12Cd", "half");
  EXPECT_EQ(AppendHistory(path, {"1"}), "");
  EXPECT_EQ(Names(), (std::vector<std::string>{"history", "history.lock"}));
  EXPECT_EQ(Read(path), "1\n");
}

}  // namespace
}  // namespace numbrel::cli
