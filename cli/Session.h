#pragma once
// The commands of the interactive session, apart from the line editor that reads them.

#include <string_view>

#include "cli/Output.h"
#include "engine/EngineState.h"

namespace numbrel::cli {

/// The prompt of the interactive session.
inline constexpr std::string_view SessionPrompt = "numbrel> ";

/// Handles the lines a user types. A line that starts with ":" is a command (see SessionHelp);
/// any other line that is not blank is evaluated and its result written. Blank lines are
/// ignored.
class Session {
 public:
  Session(EngineState& engine, Output& out) : engine_(engine), out_(out) {}

  /// Handles one line (UTF-8, without line end); returns false when the session should end.
  bool HandleLine(std::string_view line);

 private:
  void Evaluate(std::string_view line);
  bool RunCommand(std::string_view name, std::string_view argument);
  void ShowVariable(std::string_view name);
  void Set(std::string_view argument);
  void ShowSettings();

  EngineState& engine_;
  Output& out_;
};

/// Returns the help text of the session's commands.
std::string_view SessionHelp();

}  // namespace numbrel::cli
