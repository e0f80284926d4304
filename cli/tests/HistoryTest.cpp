/*
 * Checks HistoryPath against pairs of XDG_STATE_HOME and HOME, which are set in the real
 * environment of the process and put back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "cli/History.h"

namespace numbrel::cli {
namespace {

void SetOrUnset(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

TEST(HistoryTest, TheFileFollowsTheStateHomeRules) {
  // An empty or relative state home counts as unset, so "relative" with home "/h" gives the path
  // under /h/.local/state; with neither variable set the path is empty.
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
  const char* savedState = std::getenv("XDG_STATE_HOME");
  const char* savedHome = std::getenv("HOME");
  // The values are copied because setenv and unsetenv may invalidate the pointers that getenv
  // returned.
  const std::optional<std::string> state = savedState ? std::optional<std::string>(savedState) : std::nullopt;
  const std::optional<std::string> home = savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
  for (const auto& [stateHome, homeDir, path] : cases) {
    SCOPED_TRACE(path);
    SetOrUnset("XDG_STATE_HOME", stateHome);
    SetOrUnset("HOME", homeDir);
    // EXPECT_EQ does not leave the function on a mismatch, so the variables are restored then too.
    EXPECT_EQ(HistoryPath(), path);
  }
  SetOrUnset("XDG_STATE_HOME", state);
  SetOrUnset("HOME", home);
}

}  // namespace
}  // namespace numbrel::cli
