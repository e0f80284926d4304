#include "cli/Session.h"

#include <string>

#include "cli/ManualText.h"
#include "cli/Text.h"
#include "common/AsciiText.h"
#include "common/Unicode.h"
#include "common/SettingTable.h"

namespace numbrel::cli {
namespace {

constexpr std::string_view Blanks = " \t";

// Splits "word rest" at the first blank; rest is trimmed.
std::pair<std::string_view, std::string_view> SplitWord(std::string_view text) {
  // With "set caption my text" the word is "set" and the rest "caption my text"; Set splits again
  // into "caption" and "my text", so a value may hold blanks.
  const std::size_t blank = text.find_first_of(Blanks);
  if (blank == std::string_view::npos) return {text, {}};
  return {text.substr(0, blank), TrimBlanks(text.substr(blank))};
}

}  // namespace

bool Session::HandleLine(std::string_view line) {
  const std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty()) return true;
  if (!trimmed.starts_with(':')) {
    // The engine gets the line as typed, with its outer blanks, not the trimmed copy used to sort
    // it.
    Evaluate(line);
    return true;
  }
  const auto [name, argument] = SplitWord(trimmed.substr(1));
  return RunCommand(name, argument);
}

void Session::Evaluate(std::string_view line) {
  std::u16string exp;
  if (!TryFromUtf8(line, exp)) {
    out_.WriteLine("the line is not valid UTF-8");
    return;
  }
  out_.WriteLine(ToUtf8(engine_.GetExpressionValue(exp)));
}

bool Session::RunCommand(std::string_view name, std::string_view argument) {
  if (name == "q" || name == "quit" || name == "exit") return false;
  if (name == "vars") {
    // The listing is rebuilt by each evaluation; after :clear it still lists what was cleared
    // until the next one. What the table holds now is what the session shows.
    if (engine_.VariableCount() == 0) {
      out_.WriteLine("no variables");
    } else {
      out_.Write(ToDisplayText(engine_.VarsList()));
    }
  } else if (name == "get") {
    ShowVariable(argument);
  } else if (name == "clear") {
    engine_.ClearVarList();
    out_.WriteLine("variables cleared");
  } else if (name == "set") {
    Set(argument);
  } else if (name == "help" || name == "h" || name == "?") {
    out_.Write(SessionHelp());
  } else if (name == "functions") {
    out_.Write(manual::FunctionListText());
  } else {
    out_.WriteLine("unknown command :" + std::string(name) + " (type :help)");
  }
  return true;
}

void Session::ShowVariable(std::string_view name) {
  if (name.empty()) {
    out_.WriteLine("usage: :get NAME");
    return;
  }
  // The engine keeps every name in lower case, whatever case it was typed in.
  const std::string value = engine_.GetVariableValue(LowerCaseAscii(name));
  // An empty value is taken to mean that the variable does not exist.
  out_.WriteLine(value.empty() ? std::string(name) + ": no such variable" : value);
}

void Session::Set(std::string_view argument) {
  if (argument.empty()) return ShowSettings();
  const auto [name, value] = SplitWord(argument);
  const auto setting = FindSetting(name);
  if (!setting) {
    out_.WriteLine("unknown setting " + std::string(name) + " (type :set to list them)");
    return;
  }
  if (!ApplySettingText(engine_, *setting, value)) {
    out_.WriteLine(InfoOf(*setting).Problem);
    return;
  }
  // The value is read back from the engine, so the line shows what was stored rather than what was
  // typed.
  out_.WriteLine(std::string(InfoOf(*setting).PropertyUtf8) + " = " + ShowSetting(engine_, *setting));
}

void Session::ShowSettings() {
  for (const SettingInfo& entry : SettingTable) {
    out_.WriteLine(std::string(entry.PropertyUtf8) + " = " + ShowSetting(engine_, entry.Id));
  }
}

std::string_view SessionHelp() { return manual::SessionText(); }

}  // namespace numbrel::cli
